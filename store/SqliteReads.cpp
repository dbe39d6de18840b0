// The SQLite engine's reads of records: by position, by key value, and a key order from a place
// on, one record or several at a time, each through a statement prepared once.

#include "store/SqliteStatements.h"

namespace orvalis::store {

using sqlite::bindValue;
using sqlite::kFetch;
using sqlite::slotOf;
using sqlite::StatementUse;

QByteArray SqliteBackend::seekSql(int handle, int keyIndex, Seek how, int components,
                                  int limit) const {
    return seekQuery(handle, keyIndex, how, components, QByteArray::number(limit));
}

QByteArray SqliteBackend::seekQuery(int handle, int keyIndex, Seek how, int components,
                                    const QByteArray& limit, int part, FieldSet fields) const {
    const TableSql& table = *tables_.at(std::size_t(handle));
    const KeySql& key = table.keys.at(std::size_t(keyIndex));
    const int n = int(key.terms.size());
    const bool backwards = how == Seek::Last || how == Seek::Before || how == Seek::AtOrBefore ||
                           how == Seek::UpToValues;
    QByteArray order;
    for (const auto& term : key.terms)
        order += term + (backwards ? " DESC, " : ", ");
    order += backwards ? "rowid DESC" : "rowid";
    auto select = [&](const QByteArray& condition, const QByteArray& orderBy) {
        QByteArray where = key.condition;
        if (!condition.isEmpty())
            where += (where.isEmpty() ? "" : " AND ") + condition;
        return "SELECT " + table.columnsOf(fields) + " FROM " + table.name +
               (where.isEmpty() ? QByteArray() : " WHERE " + where) + " ORDER BY " + orderBy +
               " LIMIT " + limit;
    };
    // (k1, ..., kcount) op (?1, ..., ?count)
    auto compare = [&](int count, const char* op) {
        QByteArray lhs;
        QByteArray rhs;
        for (int i = 0; i < count; ++i) {
            lhs += (i ? ", " : "") + key.terms[std::size_t(i)];
            rhs += (i ? ", ?" : "?") + QByteArray::number(i + 1);
        }
        return '(' + lhs + ") " + op + " (" + rhs + ')';
    };
    switch (how) {
    case Seek::First:
    case Seek::Last:
        return select({}, order);
    case Seek::FromValues:
        return select(compare(components, ">="), order);
    case Seek::UpToValues:
        return select(compare(components, "<="), order);
    default:
        break;
    }
    // Past a record: first the records that tie with it on the whole key and lie beyond it by
    // row, then the records beyond its key value. SQLite seeks an index by a row value only up
    // to its last column, not into the row numbers, so a single (k..., rowid) > (...) would
    // step through every record that ties with the anchor.
    QByteArray same;
    for (int i = 0; i < n; ++i)
        same += (i ? " AND " : "") + key.terms[std::size_t(i)] + " = ?" + QByteArray::number(i + 1);
    const char* rowOp = how == Seek::After       ? " > ?"
                        : how == Seek::AtOrAfter ? " >= ?"
                        : how == Seek::Before    ? " < ?"
                                                 : " <= ?";
    same += QByteArray(" AND rowid") + rowOp + QByteArray::number(n + 1);
    const char* beyond = backwards ? "<" : ">";
    if (part == 1)
        return select(same, backwards ? "rowid DESC" : "rowid");
    if (part == 2)
        return select(compare(n, beyond), order);
    return "SELECT * FROM (" + select(same, backwards ? "rowid DESC" : "rowid") +
           ") UNION ALL SELECT * FROM (" + select(compare(n, beyond), order) + ") LIMIT " + limit;
}

namespace {

// What a column holds that its field cannot take, said for a person; empty when it fits.
QString unreadableValue(const FieldDef& field, sqlite3_stmt* stmt, int column) {
    const int type = sqlite3_column_type(stmt, column);
    auto quotedText = [&] {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        QString shown = QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
        if (shown.size() > 40)
            shown = shown.left(40) + QStringLiteral("...");
        return QStringLiteral("the text \"%1\"").arg(shown);
    };
    switch (type) {
    case SQLITE_NULL:
        return QStringLiteral("no value (NULL)");
    case SQLITE_BLOB:
        return QStringLiteral("binary data of %1 bytes").arg(sqlite3_column_bytes(stmt, column));
    case SQLITE_FLOAT:
        if (field.isText())
            return {};
        return QStringLiteral("the fraction %1").arg(sqlite3_column_double(stmt, column));
    case SQLITE_INTEGER:
        if (field.isText() || fitsField(field, sqlite3_column_int64(stmt, column)))
            return {};
        return QStringLiteral("the number %1, beyond the field's range")
            .arg(sqlite3_column_int64(stmt, column));
    default: // text
        if (!field.isText())
            return quotedText();
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        const int bytes = sqlite3_column_bytes(stmt, column);
        if (QUtf8StringView(text, bytes).isValidUtf8())
            return {};
        return QStringLiteral("text that is not valid UTF-8 (%1 bytes)").arg(bytes);
    }
}

// Reads the column into `value` (the field's empty value) when it holds what the field takes: a
// whole number in range for a number field, UTF-8 text (or a number, read as its digits) for a
// text field. False, and `value` left as it was, when unreadableValue has something to say.
bool readPlain(const FieldDef& field, sqlite3_stmt* stmt, int column, Value& value) {
    const int type = sqlite3_column_type(stmt, column);
    if (field.isText()) {
        if (type == SQLITE_NULL || type == SQLITE_BLOB)
            return false;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        const int bytes = sqlite3_column_bytes(stmt, column);
        QString decoded = QString::fromUtf8(text, bytes);
        // A replacement character is either stored as such or stands for bytes that are not
        // UTF-8; only then is the text looked at once more.
        if (decoded.contains(QChar::ReplacementCharacter) &&
            !QUtf8StringView(text, bytes).isValidUtf8())
            return false;
        value = std::move(decoded);
        return true;
    }
    if (type != SQLITE_INTEGER)
        return false;
    const qint64 n = sqlite3_column_int64(stmt, column);
    if (!fitsField(field, n))
        return false;
    value = n;
    return true;
}

} // namespace

Result<Row> SqliteBackend::stepRow(sqlite3_stmt* stmt, TableSql& table, FieldSet fields) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
        return Error{ErrorKind::EndOfFile, {}};
    if (rc != SQLITE_ROW)
        return errorOf(rc);
    Row row;
    row.id = sqlite3_column_int64(stmt, 0);
    row.values = table.empties;
    const std::size_t n = table.def.fields.size();
    std::vector<sqlite3_value*> raws;
    for (std::size_t i = 0; i < n; ++i) {
        const int column = int(i) + 1;
        const FieldDef& field = table.def.fields[i];
        if (!holdsField(fields, int(i)) || readPlain(field, stmt, column, row.values[i]))
            continue;
        // A value written around the program (another tool, a damaged copy) is not taken for
        // something it is not: the field reads empty and the record says which field it was.
        row.unreadable.push_back({int(i), unreadableValue(field, stmt, column)});
        raws.resize(n, nullptr);
        raws[i] = sqlite3_value_dup(sqlite3_column_value(stmt, column));
    }
    if (!raws.empty())
        table.rememberStored(row.id, std::move(raws));
    row.readMark = readMark();
    return row;
}

Result<Row> SqliteBackend::seek(int handle, int keyIndex, Seek how, const Values& keyValues,
                                int components, qint64 row) {
    TableSql& table = *tables_.at(std::size_t(handle));
    KeySql& key = table.keys.at(std::size_t(keyIndex));
    const int n = int(key.terms.size());
    if (how == Seek::FromValues || how == Seek::UpToValues)
        components = std::clamp(components, 1, n);
    Error error;
    sqlite3_stmt*& slot = key.stmts[std::size_t(slotOf(how, components, n))];
    if (!slot && !statement(slot, seekSql(handle, keyIndex, how, components), &error))
        return error;
    sqlite3_stmt* stmt = slot;
    StatementUse use{stmt};
    bindSeek(stmt, table, key, how, keyValues, components, row);
    return stepRow(stmt, table);
}

Result<std::vector<Row>> SqliteBackend::seekMany(int handle, int keyIndex, Seek how,
                                                 const Values& keyValues, int components,
                                                 qint64 row, int count, FieldSet fields) {
    TableSql& table = *tables_.at(std::size_t(handle));
    KeySql& key = table.keys.at(std::size_t(keyIndex));
    const int n = int(key.terms.size());
    if (how == Seek::FromValues || how == Seek::UpToValues)
        components = std::clamp(components, 1, n);
    // Past a record, the records that tie with it and those beyond its value are two plain
    // reads of the key rather than one compound read that hands every record on once more.
    const bool past = how == Seek::After || how == Seek::AtOrAfter || how == Seek::Before ||
                      how == Seek::AtOrBefore;
    // A read of only some fields selects only their columns, which spares SQLite fetching the
    // others of every record.
    fields = table.chosen(fields);
    const std::pair<FieldSet, int> at{fields, slotOf(how, components, n)};
    Error error;
    sqlite3_stmt*& slot = key.many[at];
    if (!slot &&
        !statement(slot, seekQuery(handle, keyIndex, how, components, "?99", past ? 1 : 0, fields),
                   &error))
        return error;
    sqlite3_stmt*& beyond = key.beyond[at];
    if (past && !beyond &&
        !statement(beyond, seekQuery(handle, keyIndex, how, components, "?99", 2, fields), &error))
        return error;
    count = std::max(count, 1);
    std::vector<Row> rows;
    rows.reserve(std::size_t(count));
    for (sqlite3_stmt* stmt : {slot, past ? beyond : nullptr}) {
        if (!stmt || int(rows.size()) >= count)
            break;
        StatementUse use{stmt};
        bindSeek(stmt, table, key, how, keyValues, components, row);
        sqlite3_bind_int(stmt, 99, count - int(rows.size()));
        for (;;) {
            Result<Row> found = stepRow(stmt, table, fields);
            if (found.is(ErrorKind::EndOfFile))
                break;
            if (!found)
                return found.error();
            rows.push_back(std::move(found.value()));
        }
    }
    if (rows.empty())
        return Error{ErrorKind::EndOfFile, {}};
    return rows;
}

void SqliteBackend::bindSeek(sqlite3_stmt* stmt, TableSql& table, const KeySql& key, Seek how,
                             const Values& keyValues, int components, qint64 row) {
    const int n = int(key.terms.size());
    int bound = 0;
    switch (how) {
    case Seek::First:
    case Seek::Last:
        break;
    case Seek::FromValues:
    case Seek::UpToValues:
        for (int i = 0; i < components; ++i)
            bindValue(stmt, ++bound, keyValues.at(std::size_t(i)));
        break;
    default:
        for (int i = 0; i < n; ++i) {
            const Value& given = keyValues.at(std::size_t(i));
            if (sqlite3_value* raw =
                    table.storedValueOf(row, key.def.components[std::size_t(i)], given))
                sqlite3_bind_value(stmt, ++bound, raw);
            else
                bindValue(stmt, ++bound, given);
        }
        sqlite3_bind_int64(stmt, ++bound, row);
        break;
    }
}

Result<Row> SqliteBackend::fetch(int handle, int keyIndex, const Values& keyValues) {
    TableSql& table = *tables_.at(std::size_t(handle));
    KeySql& key = table.keys.at(std::size_t(keyIndex));
    sqlite3_stmt*& slot = key.stmts[kFetch];
    Error error;
    if (!slot) {
        QByteArray where = key.condition;
        for (const auto& term : key.terms)
            where += (where.isEmpty() ? "" : " AND ") + term + " = ?";
        QByteArray order;
        for (const auto& term : key.terms)
            order += term + ", ";
        const QByteArray sql = "SELECT " + table.columns + " FROM " + table.name + " WHERE " +
                               where + " ORDER BY " + order + "rowid LIMIT 1";
        if (!statement(slot, sql, &error))
            return error;
    }
    StatementUse use{slot};
    for (std::size_t i = 0; i < key.terms.size(); ++i)
        bindValue(slot, int(i) + 1, keyValues.at(i));
    Result<Row> found = stepRow(slot, table);
    if (found.is(ErrorKind::EndOfFile))
        return Error{ErrorKind::NotFound, {}};
    return found;
}

Result<Row> SqliteBackend::read(int handle, qint64 row) {
    TableSql& table = *tables_.at(std::size_t(handle));
    Error error;
    if (!table.read &&
        !statement(table.read,
                   "SELECT " + table.columns + " FROM " + table.name + " WHERE rowid = ?1", &error))
        return error;
    StatementUse use{table.read};
    sqlite3_bind_int64(table.read, 1, row);
    Result<Row> found = stepRow(table.read, table);
    if (found.is(ErrorKind::EndOfFile))
        return Error{ErrorKind::NotFound, {}};
    return found;
}

Result<Row> SqliteBackend::readNext(int handle, qint64 row) {
    TableSql& table = *tables_.at(std::size_t(handle));
    Error error;
    if (!table.readNext && !statement(table.readNext,
                                      "SELECT " + table.columns + " FROM " + table.name +
                                          " WHERE rowid > ?1 ORDER BY rowid LIMIT 1",
                                      &error))
        return error;
    StatementUse use{table.readNext};
    sqlite3_bind_int64(table.readNext, 1, row);
    return stepRow(table.readNext, table);
}

} // namespace orvalis::store
