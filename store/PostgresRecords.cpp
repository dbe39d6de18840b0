// The PostgreSQL engine's records: the reads by position, by key value and along a key order,
// and the writes of one record, each under the register's lock where it needs one, and the
// notes that reserve an automatic number.

#include "store/PostgresStatements.h"

#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <limits>
#include <unistd.h>

namespace orvalis::store {

using postgres::foldColumn;
using postgres::kLockCte;
using postgres::kPosition;
using postgres::quoted;

// Builds one SELECT that returns at most one record: every field from the table, filtered by the
// key's own condition and a row comparison, and ordered along the key. For a non-unique key with
// terms a, b, Seek::After gives WHERE ROW(a, b, "_position") > ROW($1, $2, $3) ORDER BY a, b,
// "_position" LIMIT 1, which is the record just past the given one.
QByteArray PostgresBackend::seekSql(int handle, int keyIndex, Seek how, int components) const {
    const TableSql& table = *tables_.at(std::size_t(handle));
    const KeySql& key = table.keys.at(std::size_t(keyIndex));
    const int n = int(key.terms.size());
    // The backward seeks sort every term descending, so LIMIT 1 gives the nearest record below the
    // bound instead of the lowest one.
    const bool backwards = how == Seek::Last || how == Seek::Before || how == Seek::AtOrBefore ||
                           how == Seek::UpToValues;
    QByteArray order;
    for (const auto& term : key.terms)
        order += term + (backwards ? " DESC, " : ", ");
    // A unique key needs no row number to break ties, so the trailing ", " is cut. Any other key
    // ends its order with the row number so that equal key values come in a fixed order.
    if (key.def.unique)
        order.chop(2);
    else
        order += kPosition + (backwards ? " DESC" : "");
    // (k1, ..., kcount[, row]) op ($1, ..., $count[, $count+1])
    auto compare = [&](int count, bool withRow, const char* op) {
        // Placeholders are numbered from $1 in term order, with the row last. This matches the
        // order in which seekParams binds them.
        QByteArray lhs;
        QByteArray rhs;
        for (int i = 0; i < count; ++i) {
            lhs += (i ? ", " : "") + key.terms[std::size_t(i)];
            rhs += (i ? ", $" : "$") + QByteArray::number(i + 1);
        }
        if (withRow) {
            lhs += ", " + kPosition;
            rhs += ", $" + QByteArray::number(count + 1);
        }
        return "ROW(" + lhs + ") " + op + " ROW(" + rhs + ')';
    };
    QByteArray condition;
    // FromValues and UpToValues compare only the first `components` terms and no row number. The
    // stepping seeks compare the whole key plus the row, so records with equal key values are
    // passed one row number at a time.
    switch (how) {
    case Seek::First:
    case Seek::Last:
        break;
    case Seek::FromValues:
        condition = compare(components, false, ">=");
        break;
    case Seek::UpToValues:
        condition = compare(components, false, "<=");
        break;
    case Seek::After:
        condition = compare(n, true, ">");
        break;
    case Seek::AtOrAfter:
        condition = compare(n, true, ">=");
        break;
    case Seek::Before:
        condition = compare(n, true, "<");
        break;
    case Seek::AtOrBefore:
        condition = compare(n, true, "<=");
        break;
    }
    // The key's condition is kept in the WHERE clause, so the read leaves out the same empty
    // entries that the key leaves out.
    QByteArray where = key.condition;
    if (!condition.isEmpty())
        where += (where.isEmpty() ? "" : " AND ") + condition;
    return "SELECT " + table.columns + " FROM " + table.name +
           (where.isEmpty() ? QByteArray() : " WHERE " + where) + " ORDER BY " + order + " LIMIT 1";
}

// Binds the first `count` key values in component order. A folded component is bound as its
// foldedKey bytes so that it compares with the folded column. Any other component is bound as the
// type of the field the key names at that place.
void PostgresBackend::bindKey(Params& params, const TableSql& table, const KeySql& key,
                              const Values& keyValues, int count) const {
    for (int i = 0; i < count; ++i) {
        const Value& v = keyValues.at(std::size_t(i));
        if (key.folded[std::size_t(i)])
            params.addBytes(foldedKey(toText(v)));
        else
            params.addField(table.def.fields.at(std::size_t(key.def.components[std::size_t(i)])),
                            v);
    }
}

// Column 0 is the row number, and the fields follow in definition order, as table.columns lists
// them. libpq gives a null as an empty string, so a null reads as empty text or as 0.
Result<Row> PostgresBackend::rowOf(const Answer& answer, int at, const TableSql& table) const {
    Row row;
    row.id = answer.number(at, 0);
    row.values.reserve(table.def.fields.size());
    for (std::size_t i = 0; i < table.def.fields.size(); ++i) {
        const int column = int(i) + 1;
        if (table.def.fields[i].isText())
            row.values.emplace_back(answer.text(at, column));
        else
            row.values.emplace_back(answer.number(at, column));
    }
    return row;
}

// An empty answer becomes EndOfFile. The direct lookups turn that into NotFound, while the walks
// keep it.
Result<Row> PostgresBackend::firstRow(const QByteArray& sql, const Params& params,
                                      const TableSql& table) {
    const Result<Answer> found = run(sql, params);
    if (!found)
        return found.error();
    if (found.value().rows() == 0)
        return Error{ErrorKind::EndOfFile, {}};
    return rowOf(found.value(), 0, table);
}

// `components` is passed by reference because the clamped count must also reach seekSql. With a
// three-term key, 0 becomes 1 and 5 becomes 3. Every stepping seek binds all n key values and then
// the row as $n+1.
PostgresBackend::Params PostgresBackend::seekParams(int handle, int keyIndex, Seek how,
                                                    const Values& keyValues, int& components,
                                                    qint64 row) const {
    const TableSql& table = *tables_.at(std::size_t(handle));
    const KeySql& key = table.keys.at(std::size_t(keyIndex));
    const int n = int(key.terms.size());
    if (how == Seek::FromValues || how == Seek::UpToValues)
        components = std::clamp(components, 1, n);
    Params params;
    switch (how) {
    case Seek::First:
    case Seek::Last:
        break;
    case Seek::FromValues:
    case Seek::UpToValues:
        bindKey(params, table, key, keyValues, components);
        break;
    default:
        bindKey(params, table, key, keyValues, n);
        params.addNumber(row);
        break;
    }
    return params;
}

// seekParams has to run before seekSql, because it clamps `components` to the count the SQL is
// built for.
Result<Row> PostgresBackend::seek(int handle, int keyIndex, Seek how, const Values& keyValues,
                                  int components, qint64 row) {
    const Params params = seekParams(handle, keyIndex, how, keyValues, components, row);
    return firstRow(seekSql(handle, keyIndex, how, components), params,
                    *tables_.at(std::size_t(handle)));
}

// Matches every key term for equality and orders by the terms and then the row number. When a
// non-unique key has several equal entries, the one with the lowest row number comes back.
Result<Row> PostgresBackend::fetch(int handle, int keyIndex, const Values& keyValues) {
    const TableSql& table = *tables_.at(std::size_t(handle));
    const KeySql& key = table.keys.at(std::size_t(keyIndex));
    QByteArray where = key.condition;
    QByteArray order;
    for (std::size_t i = 0; i < key.terms.size(); ++i) {
        where += (where.isEmpty() ? "" : " AND ") + key.terms[i] + " = $" +
                 QByteArray::number(qsizetype(i) + 1);
        order += key.terms[i] + ", ";
    }
    Params params;
    bindKey(params, table, key, keyValues, int(key.terms.size()));
    Result<Row> found = firstRow("SELECT " + table.columns + " FROM " + table.name + " WHERE " +
                                     where + " ORDER BY " + order + kPosition + " LIMIT 1",
                                 params, table);
    if (found.is(ErrorKind::EndOfFile))
        return Error{ErrorKind::NotFound, {}};
    return found;
}

// Looks up a record by its row number only. A row number that names no record gives NotFound.
Result<Row> PostgresBackend::read(int handle, qint64 row) {
    const TableSql& table = *tables_.at(std::size_t(handle));
    Params params;
    params.addNumber(row);
    Result<Row> found = firstRow("SELECT " + table.columns + " FROM " + table.name + " WHERE " +
                                     kPosition + " = $1",
                                 params, table);
    if (found.is(ErrorKind::EndOfFile))
        return Error{ErrorKind::NotFound, {}};
    return found;
}

// Returns the record with the next higher row number, whatever key order is in use. Past the last
// row it gives EndOfFile, which is not turned into NotFound.
Result<Row> PostgresBackend::readNext(int handle, qint64 row) {
    const TableSql& table = *tables_.at(std::size_t(handle));
    Params params;
    params.addNumber(row);
    return firstRow("SELECT " + table.columns + " FROM " + table.name + " WHERE " + kPosition +
                        " > $1 ORDER BY " + kPosition + " LIMIT 1",
                    params, table);
}

// Goes through the keys that refuse a repeated value, in definition order, and returns the index
// of the first key where another row already holds the same values. It returns -1 when there is no
// such key. A failed query also counts as no match. Update passes the record's own row so that the
// record does not match itself.
int PostgresBackend::findDuplicate(const TableSql& table, const Values& values, qint64 exceptRow) {
    for (std::size_t k = 0; k < table.keys.size(); ++k) {
        const KeySql& key = table.keys[k];
        if (!key.def.refusesDuplicates())
            continue;
        QByteArray where = key.condition;
        Values keyValues;
        for (std::size_t i = 0; i < key.terms.size(); ++i) {
            where += (where.isEmpty() ? "" : " AND ") + key.terms[i] + " = $" +
                     QByteArray::number(qsizetype(i) + 1);
            keyValues.push_back(values.at(std::size_t(key.def.components[i])));
        }
        Params params;
        bindKey(params, table, key, keyValues, int(key.terms.size()));
        params.addNumber(exceptRow);
        const Result<Answer> found =
            run("SELECT " + kPosition + " FROM " + table.name + " WHERE " + where + " AND " +
                    kPosition + " <> $" + QByteArray::number(qsizetype(key.terms.size()) + 1) +
                    " LIMIT 1",
                params);
        if (found && found.value().rows() > 0)
            return int(k);
    }
    return -1;
}

// Ends any read run first, then refuses the write if the register is read-only.
Result<qint64> PostgresBackend::insert(int handle, const Values& values) {
    endReads(); // a write sees the register as it is now, and a read run cannot write
    if (readOnly_)
        return Error{ErrorKind::ReadOnly, QStringLiteral("the register is open read-only")};
    const TableSql& table = *tables_.at(std::size_t(handle));
    // One statement: the register's writer lock (held to the end of the transaction, or of the
    // statement outside one), then the record. A repeated unique value stores nothing and ends
    // no transaction.
    QByteArray cols;
    // Each placeholder number is read from the parameter count just after that value is added.
    // With fields name (folded) and age, the lock key is $1, name is $2, _fold_name is $3 and age
    // is $4.
    QByteArray marks;
    Params params;
    params.addNumber(lockKey_);
    for (std::size_t i = 0; i < table.def.fields.size(); ++i) {
        cols += (i ? ", " : "") + quoted(table.def.fields[i].name);
        params.addField(table.def.fields[i], values.at(i));
        marks += (i ? ", $" : "$") + QByteArray::number(qsizetype(params.data.size()));
        if (table.caseFolded[i]) {
            cols += ", " + foldColumn(table.def.fields[i].name);
            params.addBytes(foldedKey(toText(values.at(i))));
            marks += ", $" + QByteArray::number(qsizetype(params.data.size()));
        }
    }
    // The record is selected from the materialized lock CTE, so the lock is taken before the row
    // goes in. When ON CONFLICT returns no row, a unique key refused the value, and findDuplicate
    // then names which key did.
    const Result<Answer> done =
        run(kLockCte + "INSERT INTO " + table.name + " (" + cols + ") SELECT " + marks +
                " FROM \"_lock\" ON CONFLICT DO NOTHING RETURNING " + kPosition,
            params);
    if (!done)
        return done.error();
    if (done.value().rows() == 0)
        return Error{ErrorKind::DuplicateKey, QStringLiteral("Creates Duplicate Key"),
                     findDuplicate(table, values, -1)};
    // On success the answer's single column holds the new record's row number.
    return done.value().number(0, 0);
}

// The server compares the record with its image in the write itself, always: a read's mark is
// not used.
Status PostgresBackend::update(int handle, qint64 row, const Values& image, const Values& values,
                               quint64) {
    // Makes a bitmask of the fields that differ from the image. If fields 0 and 2 changed, the
    // mask is 5. Fields from 64 on are always counted as written, and a table with more than 64
    // fields marks every bit.
    endReads(); // a write sees the register as it is now, and a read run cannot write
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    TableSql& table = *tables_.at(std::size_t(handle));
    const int n = int(table.def.fields.size());
    quint64 changed = 0;
    for (int i = 0; i < n && i < 64; ++i)
        if (values.at(std::size_t(i)) != image.at(std::size_t(i)))
            changed |= quint64(1) << i;
    if (n > 64)
        changed = ~quint64(0);
    auto written = [&](int field) { return field >= 64 || (changed >> field) & 1; };
    // A repeated unique value is looked for first: inside a transaction a refused statement
    // would end the whole transaction on the server. The writer lock keeps the answer true.
    for (const KeySql& key : table.keys) {
        if (!key.def.refusesDuplicates())
            continue;
        bool touched = false;
        for (int c : key.def.components)
            touched = touched || written(c);
        if (touched) {
            // Outside a transaction, writing() opens one just for the check. Inside one, the check
            // runs in the caller's transaction.
            if (Status s = writing([&]() -> Status {
                    if (const int k = findDuplicate(table, values, row); k >= 0)
                        return Status(ErrorKind::DuplicateKey,
                                      QStringLiteral("Creates Duplicate Key"), k);
                    return {};
                });
                !s)
                return s;
            break;
        }
    }
    // The statement text depends only on the set of fields written. Placeholder numbers follow
    // from that set, so the SQL is cached per mask and built only when the cache entry is still
    // empty.
    QByteArray& sql = table.updates[changed];
    Params params;
    params.addNumber(lockKey_);
    QByteArray set;
    auto mark = [&] { return "$" + QByteArray::number(qsizetype(params.data.size())); };
    for (int i = 0; i < n; ++i) {
        if (!written(i))
            continue;
        const FieldDef& f = table.def.fields[std::size_t(i)];
        params.addField(f, values.at(std::size_t(i)));
        set += (set.isEmpty() ? "" : ", ") + quoted(f.name) + " = " + mark();
        if (table.caseFolded[std::size_t(i)]) {
            params.addBytes(foldedKey(toText(values.at(std::size_t(i)))));
            set += ", " + foldColumn(f.name) + " = " + mark();
        }
    }
    // The no-op assignment keeps the statement as an UPDATE, so it still takes the lock and still
    // tests the image.
    if (set.isEmpty()) { // nothing changed: still a write, of the row number's own record
        set = kPosition + " = " + kPosition;
    }
    params.addNumber(row);
    QByteArray where = kPosition + " = " + mark();
    // Change-watching: the record is written only while it is stored exactly as it was read (a
    // change of letter case by another station is a change).
    for (int i = 0; i < n; ++i) {
        params.addField(table.def.fields[std::size_t(i)], image.at(std::size_t(i)));
        where += " AND " + quoted(table.def.fields[std::size_t(i)].name) + " = " + mark();
    }
    if (sql.isEmpty())
        sql = kLockCte + "UPDATE " + table.name + " SET " + set + " FROM \"_lock\" WHERE " + where;
    const Result<Answer> done = run(sql, params);
    // A duplicate that only the server catches is named by findDuplicate only outside a
    // transaction. Inside one, the refused statement has already ended the transaction on the
    // server, so the key index is -1.
    if (!done) {
        if (done.is(ErrorKind::DuplicateKey))
            return Status(ErrorKind::DuplicateKey, QStringLiteral("Creates Duplicate Key"),
                          depth_ == 0 ? findDuplicate(table, values, row) : -1);
        return done.status();
    }
    // Zero rows updated means either the record is gone or it differs from the image. Reading the
    // record again tells the two apart.
    if (done.value().changed() == 0) {
        const Result<Row> now = read(handle, row);
        if (now.is(ErrorKind::NotFound))
            return Status(ErrorKind::DeletedElsewhere,
                          QStringLiteral("the record was deleted by another station"));
        if (!now)
            return now.status();
        return Status(ErrorKind::ChangedElsewhere,
                      QStringLiteral("the record was changed by another station"));
    }
    return {};
}

// The lock key is $1 and the row number is $2. The USING join on the lock CTE takes the lock
// before anything is deleted.
Status PostgresBackend::remove(int handle, qint64 row) {
    endReads(); // a write sees the register as it is now, and a read run cannot write
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    const TableSql& table = *tables_.at(std::size_t(handle));
    Params params;
    params.addNumber(lockKey_);
    params.addNumber(row);
    const Result<Answer> done = run(kLockCte + "DELETE FROM " + table.name +
                                        " USING \"_lock\" WHERE " + kPosition + " = $2",
                                    params);
    if (!done)
        return done.status();
    // Zero rows deleted means the row number no longer names a record.
    if (done.value().changed() == 0)
        return Status(ErrorKind::NotFound, QStringLiteral("the record is no longer there"));
    return {};
}
// Notes the table's physical name, the row, this host and this process id. A second note for the
// same table and row takes over the owner fields.
Status PostgresBackend::noteReservation(int handle, qint64 row) {
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    Params p;
    p.addText(tables_.at(std::size_t(handle))->def.physicalName);
    p.addNumber(row);
    p.addText(QSysInfo::machineHostName());
    p.addNumber(qint64(getpid()));
    return writing([&] {
        return runStatus("INSERT INTO \"_reserved\" VALUES ($1, $2, $3, $4) ON CONFLICT (tbl, row) "
                         "DO UPDATE SET host = EXCLUDED.host, pid = EXCLUDED.pid",
                         p, true);
    });
}

// The row is matched by the table name as given, which is expected to be the physical name that
// noteReservation stored.
Status PostgresBackend::dropReservation(const QString& table, qint64 row) {
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    Params p;
    p.addText(table);
    p.addNumber(row);
    return writing([&] {
        return runStatus("DELETE FROM \"_reserved\" WHERE tbl = $1 AND row = $2", p, true);
    });
}

// Only reservations made on this host by a process that no longer exists are returned, in table
// and row order.
Result<std::vector<Reservation>> PostgresBackend::abandonedReservations() {
    std::vector<Reservation> found;
    const Result<Answer> list =
        run("SELECT tbl, row, host, pid FROM \"_reserved\" ORDER BY tbl, row");
    if (!list)
        return list.error();
    const QString here = QSysInfo::machineHostName();
    for (int i = 0; i < list.value().rows(); ++i) {
        Reservation r;
        r.table = list.value().text(i, 0);
        r.row = list.value().number(i, 1);
        r.host = list.value().text(i, 2);
        r.process = list.value().number(i, 3);
        // Another host's copies cannot be asked; a process that answers a signal still runs.
        const bool running = r.host != here || r.process <= 0 ||
                             r.process > std::numeric_limits<pid_t>::max() ||
                             kill(pid_t(r.process), 0) == 0 || errno == EPERM;
        if (!running)
            found.push_back(std::move(r));
    }
    return found;
}

// Uses the same parameters and SQL as seek, prefixed with EXPLAIN. Each row of the plan becomes
// one line of the text.
Result<QString> PostgresBackend::explainSeek(int table, int key, Seek how, const Values& keyValues,
                                             int components, qint64 row) {
    const Params params = seekParams(table, key, how, keyValues, components, row);
    const Result<Answer> plan =
        run("EXPLAIN " + seekSql(table, key, how, components), params, false);
    if (!plan)
        return plan.error();
    QString text;
    for (int i = 0; i < plan.value().rows(); ++i)
        text += plan.value().text(i, 0) + u'\n';
    return text;
}

} // namespace orvalis::store
