// The SQLite engine's reads of whole tables, for the integrity check and the batch tools: every
// record, the records it cannot read soundly, those naming no parent, and repeated key values.

#include "store/SqliteStatements.h"

#include <limits>

namespace orvalis::store {

using sqlite::quoted;

namespace {

// The condition that a number column holds a whole number its field can take (see fitsField).
QByteArray readableNumber(const QByteArray& column, const FieldDef& field) {
    qint64 low = std::numeric_limits<qint32>::min();
    qint64 high = std::numeric_limits<qint32>::max();
    if (field.type == FieldType::Short) {
        low = std::numeric_limits<qint16>::min();
        high = std::numeric_limits<qint16>::max();
    } else if (field.type == FieldType::Decimal) {
        high = 1;
        for (int i = 0; i < field.decimalDigits() && i < 18; ++i)
            high *= 10;
        high -= 1;
        low = -high;
    }
    return "typeof(" + column + ") = 'integer' AND " + column + " BETWEEN " +
           QByteArray::number(low) + " AND " + QByteArray::number(high);
}

} // namespace

// Each whole-table read is one statement, stepped from its first record to its last; inside
// beginReads() it reads one snapshot of the register.
template <class F>
Status SqliteBackend::eachRow(const QByteArray& sql, TableSql& table, F&& visit) {
    if (!db_)
        return Status(ErrorKind::NotOpen, QStringLiteral("the register is not open"));
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        const Error failed = errorOf(rc);
        sqlite3_finalize(stmt);
        return failed;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(stmt, sqlite3_finalize);
    for (;;) {
        Result<Row> found = stepRow(stmt, table);
        if (found.is(ErrorKind::EndOfFile))
            return {};
        if (!found)
            return found.status();
        if (!visit(stmt, found.value()))
            return {};
    }
}

Status SqliteBackend::scan(int handle, const RowVisitor& visit) {
    TableSql& table = *tables_.at(std::size_t(handle));
    return eachRow("SELECT " + table.columns + " FROM " + table.name + " ORDER BY rowid", table,
                   [&](sqlite3_stmt*, const Row& row) { return visit(row); });
}

// The numbers are judged by the query (another type, beyond the field's range) together with
// whether every key leaves the record out; the texts are looked at here, as their bytes, since
// SQLite cannot tell text that is not UTF-8. Only the records found so are read whole.
Status SqliteBackend::scanUnsound(int handle, const RowVisitor& visit) {
    if (!db_)
        return Status(ErrorKind::NotOpen, QStringLiteral("the register is not open"));
    TableSql& table = *tables_.at(std::size_t(handle));
    QByteArray odd;
    QByteArray texts;
    auto either = [&](const QByteArray& term) {
        odd += (odd.isEmpty() ? "(" : " OR (") + term + ')';
    };
    for (const FieldDef& field : table.def.fields) {
        const QByteArray column = quoted(field.name);
        if (field.isText())
            texts += ", " + column;
        else
            either("NOT (" + readableNumber(column, field) + ')');
    }
    bool keyless = true;
    QByteArray none;
    for (const KeySql& key : table.keys) {
        keyless = keyless && key.def.excludeEmpty;
        none += (none.isEmpty() ? "(NOT " : " AND (NOT ") + key.condition + ')';
    }
    if (keyless)
        either(none.isEmpty() ? QByteArray("1") : none);
    if (odd.isEmpty())
        odd = "0";
    const QByteArray sql =
        "SELECT rowid, " + odd + texts + " FROM " + table.name + " ORDER BY rowid";
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        const Error failed = errorOf(rc);
        sqlite3_finalize(stmt);
        return failed;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(stmt, sqlite3_finalize);
    const int columns = sqlite3_column_count(stmt);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        bool unsound = sqlite3_column_int(stmt, 1) != 0;
        for (int c = 2; c < columns && !unsound; ++c) {
            const int type = sqlite3_column_type(stmt, c);
            if (type == SQLITE_NULL || type == SQLITE_BLOB)
                unsound = true;
            else if (type == SQLITE_TEXT)
                unsound =
                    !QUtf8StringView(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                     sqlite3_column_bytes(stmt, c))
                         .isValidUtf8();
        }
        if (!unsound)
            continue;
        Result<Row> found = read(handle, sqlite3_column_int64(stmt, 0));
        if (!found)
            return found.status();
        if (!visit(found.value()))
            return {};
    }
    if (rc != SQLITE_DONE)
        return errorOf(rc);
    return {};
}

// Each reference is looked up in its parent's key on that number, so the read costs one probe
// of a key per record.
Status SqliteBackend::scanOrphans(int handle, const std::vector<Reference>& references,
                                  const OrphanVisitor& visit) {
    TableSql& table = *tables_.at(std::size_t(handle));
    if (references.empty() || references.size() > 32)
        return {};
    QByteArray flags;
    QByteArray where;
    for (const Reference& ref : references) {
        const TableSql& parent = *tables_.at(std::size_t(ref.parent));
        const FieldDef& field = table.def.fields.at(std::size_t(ref.field));
        const QByteArray column = "c." + quoted(field.name);
        const QByteArray parentColumn =
            "p." + quoted(parent.def.fields.at(std::size_t(ref.parentField)).name);
        // The key's own condition, so that a key that leaves out empty numbers serves.
        QByteArray kept;
        for (const KeySql& key : parent.keys)
            if (key.def.components.front() == ref.parentField) {
                if (!key.condition.isEmpty())
                    kept = " AND " + key.condition;
                break;
            }
        const QByteArray found = "(" + readableNumber(column, field) + " AND " + column +
                                 " <> 0 AND EXISTS (SELECT 1 FROM " + parent.name + " AS p WHERE " +
                                 parentColumn + " = " + column + kept + "))";
        flags += ", NOT " + found;
        where += (where.isEmpty() ? "NOT " : " OR NOT ") + found;
    }
    const int first = int(table.def.fields.size()) + 1;
    return eachRow("SELECT " + table.columns + flags + " FROM " + table.name + " AS c WHERE " +
                       where + " ORDER BY c.rowid",
                   table, [&](sqlite3_stmt* stmt, const Row& row) {
                       quint32 missing = 0;
                       for (std::size_t i = 0; i < references.size(); ++i)
                           if (sqlite3_column_int(stmt, first + int(i)) != 0)
                               missing |= quint32(1) << i;
                       return visit(row, missing);
                   });
}

// Grouped along the key itself, so the read goes through the key's entries, not the records.
Result<std::vector<std::vector<qint64>>> SqliteBackend::repeatedKeyValues(int handle, int keyIndex,
                                                                          const KeyDef&) {
    std::vector<std::vector<qint64>> groups;
    if (!db_)
        return Error{ErrorKind::NotOpen, QStringLiteral("the register is not open")};
    const TableSql& table = *tables_.at(std::size_t(handle));
    const KeySql& key = table.keys.at(std::size_t(keyIndex));
    QByteArray where = key.condition;
    QByteArray terms;
    for (std::size_t i = 0; i < key.terms.size(); ++i) {
        const FieldDef& field = table.def.fields.at(std::size_t(key.def.components[i]));
        const QByteArray column = quoted(field.name);
        where += (where.isEmpty() ? "" : " AND ") +
                 (field.isText() ? "typeof(" + column + ") NOT IN ('null', 'blob')"
                                 : readableNumber(column, field));
        terms += (i ? ", " : "") + key.terms[i];
    }
    // First the groups, each by its first record; then, for the few there are, their records.
    const QByteArray kept = where.isEmpty() ? QByteArray() : " WHERE " + where;
    const QByteArray firstSql = "SELECT min(rowid) FROM " + table.name + kept + " GROUP BY " +
                                terms + " HAVING count(*) > 1";
    QByteArray same = where;
    for (std::size_t i = 0; i < key.terms.size(); ++i) {
        const QByteArray column =
            quoted(table.def.fields.at(std::size_t(key.def.components[i])).name);
        same += (same.isEmpty() ? "" : " AND ") + key.terms[i] + " = (SELECT " + column + " FROM " +
                table.name + " WHERE rowid = ?1)";
    }
    const QByteArray rowsSql =
        "SELECT rowid FROM " + table.name + " WHERE " + same + " ORDER BY rowid";
    sqlite3_stmt* firsts = nullptr;
    sqlite3_stmt* members = nullptr;
    int rc = sqlite3_prepare_v2(db_, firstSql.constData(), int(firstSql.size()), &firsts, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db_, rowsSql.constData(), int(rowsSql.size()), &members, nullptr);
    while (rc == SQLITE_OK) {
        if (const int step = sqlite3_step(firsts); step != SQLITE_ROW) {
            rc = step;
            break;
        }
        sqlite3_bind_int64(members, 1, sqlite3_column_int64(firsts, 0));
        std::vector<qint64> rows;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(members)) == SQLITE_ROW)
            rows.push_back(sqlite3_column_int64(members, 0));
        sqlite3_reset(members);
        if (step != SQLITE_DONE) {
            rc = step;
            break;
        }
        groups.push_back(std::move(rows));
    }
    const Error failed = errorOf(rc);
    sqlite3_finalize(firsts);
    sqlite3_finalize(members);
    if (rc != SQLITE_DONE)
        return failed;
    return groups;
}

} // namespace orvalis::store
