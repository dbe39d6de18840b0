// The SQLite engine's writes: insert, update and remove of one record, the refusal of duplicate
// key values, the marks by which an update knows a record unchanged since it was read, and the
// notes that reserve an automatic number.

#include "store/SqliteStatements.h"

#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <limits>
#include <unistd.h>

namespace orvalis::store {

using sqlite::bindValue;
using sqlite::kDuplicate;
using sqlite::quoted;
using sqlite::StatementUse;

int SqliteBackend::findDuplicate(const TableSql& t, const Values& values, qint64 exceptRow) {
    auto& table = const_cast<TableSql&>(t);
    for (std::size_t k = 0; k < table.keys.size(); ++k) {
        KeySql& key = table.keys[k];
        if (!key.def.refusesDuplicates())
            continue;
        sqlite3_stmt*& slot = key.stmts[kDuplicate];
        Error error;
        if (!slot) {
            QByteArray where = key.condition;
            for (const auto& term : key.terms)
                where += (where.isEmpty() ? "" : " AND ") + term + " = ?";
            const QByteArray sql =
                "SELECT rowid FROM " + table.name + " WHERE " + where + " AND rowid <> ? LIMIT 1";
            if (!statement(slot, sql, &error))
                continue;
        }
        StatementUse use{slot};
        int bound = 0;
        for (int c : key.def.components)
            bindValue(slot, ++bound, values.at(std::size_t(c)));
        sqlite3_bind_int64(slot, ++bound, exceptRow);
        if (sqlite3_step(slot) == SQLITE_ROW)
            return int(k);
    }
    return -1;
}

namespace {

// The most rows whose writes a table keeps in mind from one era to the next.
constexpr qsizetype kMostWrittenKept = 65536;

} // namespace

quint64 SqliteBackend::readMark() {
    if (depth_ == 0 || !db_)
        return 0;
    if (sqlite3_get_autocommit(db_)) { // SQLite ended the transaction itself (an I/O error)
        newEra();
        return 0;
    }
    if (sqlite3_total_changes64(db_) != accounted_)
        newEra();
    return writes_;
}

void SqliteBackend::newEra() {
    eraStart_ = ++writes_;
    accounted_ = db_ ? sqlite3_total_changes64(db_) : 0;
    for (auto& table : tables_)
        if (table->writtenAt.size() >= kMostWrittenKept)
            table->writtenAt.clear();
}

// Called after this connection wrote one record: `table` is null for a new record, which no
// earlier read can have found. Anything else SQLite counts as changed ends the era.
void SqliteBackend::noteWritten(TableSql* table, qint64 row) {
    if (!db_ || sqlite3_total_changes64(db_) != accounted_ + 1) {
        newEra();
        return;
    }
    ++accounted_;
    if (!table)
        return;
    if (table->writtenAt.size() >= kMostWrittenKept)
        newEra(); // a long run of writes keeps its memory flat
    table->writtenAt.insert(row, ++writes_);
}

bool SqliteBackend::unchangedSinceRead(const TableSql& table, qint64 row, quint64 mark) {
    const quint64 now = readMark();
    return now != 0 && mark >= eraStart_ && mark <= now && table.writtenAt.value(row, 0) <= mark;
}

Result<qint64> SqliteBackend::insert(int handle, const Values& values) {
    if (readOnly_)
        return Error{ErrorKind::ReadOnly, QStringLiteral("the register is open read-only")};
    TableSql& table = *tables_.at(std::size_t(handle));
    qint64 id = 0;
    Status s = writing([&]() -> Status {
        Error error;
        if (!table.insert) {
            QByteArray cols;
            QByteArray marks;
            for (std::size_t i = 0; i < table.def.fields.size(); ++i) {
                cols += (i ? ", " : "") + quoted(table.def.fields[i].name);
                marks += i ? ", ?" : "?";
            }
            if (!statement(table.insert,
                           "INSERT INTO " + table.name + " (" + cols + ") VALUES (" + marks + ')',
                           &error))
                return error;
        }
        StatementUse use{table.insert};
        for (std::size_t i = 0; i < values.size(); ++i)
            bindValue(table.insert, int(i) + 1, values[i]);
        const int rc = sqlite3_step(table.insert);
        if (rc == SQLITE_CONSTRAINT_UNIQUE) {
            sqlite3_reset(table.insert);
            const int key = findDuplicate(table, values, -1);
            return Status(ErrorKind::DuplicateKey, QStringLiteral("Creates Duplicate Key"), key);
        }
        if (rc != SQLITE_DONE)
            return errorOf(rc);
        id = sqlite3_last_insert_rowid(db_);
        noteWritten(nullptr, id);
        return {};
    });
    if (!s)
        return s;
    return id;
}

Status SqliteBackend::update(int handle, qint64 row, const Values& image, const Values& values,
                             quint64 readMark) {
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    TableSql& table = *tables_.at(std::size_t(handle));
    return writing([&]() -> Status {
        Error error;
        const int n = int(table.def.fields.size());
        // A record read under the write lock and not written since still holds its image: no
        // other station could have changed it. Comparing every field would only cost time.
        const bool compare = !unchangedSinceRead(table, row, readMark);
        // Only the fields that differ from the record as read are set, so SQLite leaves alone
        // the keys that do not contain them: a level pass that moves a task's dates rewrites
        // the date keys, not the title and number keys. One statement per set of fields.
        quint64 changed = 0;
        // A field the store could not read is written too, with the value it reads as.
        for (int i = 0; i < n && i < 64; ++i)
            if (values.at(std::size_t(i)) != image.at(std::size_t(i)) ||
                table.storedValueOf(row, i, image.at(std::size_t(i))))
                changed |= quint64(1) << i;
        if (changed == 0 || n > 64)
            changed = n > 64 ? ~quint64(0) : 1; // nothing changed: still a write, of one field
        sqlite3_stmt*& update = (compare ? table.updates : table.writes)[changed];
        if (!update) {
            QByteArray set;
            QByteArray same;
            for (int i = 0; i < n; ++i) {
                const QByteArray col = quoted(table.def.fields[std::size_t(i)].name);
                if (i >= 64 || (changed >> i) & 1)
                    set += (set.isEmpty() ? "" : ", ") + col + " = ?" + QByteArray::number(i + 1);
                // Compared exactly: a change of letter case by another station is a change.
                if (compare)
                    same +=
                        " AND " + col + " IS ?" + QByteArray::number(n + 2 + i) + " COLLATE BINARY";
            }
            const QByteArray sql = "UPDATE " + table.name + " SET " + set + " WHERE rowid = ?" +
                                   QByteArray::number(n + 1) + same;
            if (!statement(update, sql, &error))
                return error;
        }
        // Only the fields set are bound for setting. Texts are bound as they are held, without
        // a converted copy: the values outlive the statement's step, and the bindings are let go
        // with it (after the reset below, which runs first).
        struct Unbind {
            sqlite3_stmt* stmt;
            ~Unbind() { sqlite3_clear_bindings(stmt); }
        } unbind{update};
        StatementUse use{update};
        auto bindHeld = [update](int index, const Value& value) {
            if (const QString* text = std::get_if<QString>(&value))
                sqlite3_bind_text16(update, index, text->utf16(), int(text->size() * 2),
                                    SQLITE_STATIC);
            else
                sqlite3_bind_int64(update, index, std::get<qint64>(value));
        };
        for (int i = 0; i < n; ++i) {
            if (i >= 64 || (changed >> i) & 1)
                bindHeld(i + 1, values.at(std::size_t(i)));
            if (!compare)
                continue;
            if (sqlite3_value* raw = table.storedValueOf(row, i, image.at(std::size_t(i))))
                sqlite3_bind_value(update, n + 2 + i, raw);
            else
                bindHeld(n + 2 + i, image.at(std::size_t(i)));
        }
        sqlite3_bind_int64(update, n + 1, row);
        const int rc = sqlite3_step(update);
        if (rc == SQLITE_CONSTRAINT_UNIQUE) {
            sqlite3_reset(update);
            const int key = findDuplicate(table, values, row);
            return Status(ErrorKind::DuplicateKey, QStringLiteral("Creates Duplicate Key"), key);
        }
        if (rc != SQLITE_DONE)
            return errorOf(rc);
        if (sqlite3_changes(db_) != 0) {
            table.forgetStored(row);
            noteWritten(&table, row);
        }
        if (sqlite3_changes(db_) == 0) {
            sqlite3_reset(update);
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
    });
}

Status SqliteBackend::remove(int handle, qint64 row) {
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    TableSql& table = *tables_.at(std::size_t(handle));
    return writing([&]() -> Status {
        Error error;
        if (!table.remove &&
            !statement(table.remove, "DELETE FROM " + table.name + " WHERE rowid = ?1", &error))
            return error;
        StatementUse use{table.remove};
        sqlite3_bind_int64(table.remove, 1, row);
        const int rc = sqlite3_step(table.remove);
        if (rc != SQLITE_DONE)
            return errorOf(rc);
        if (sqlite3_changes(db_) == 0)
            return Status(ErrorKind::NotFound, QStringLiteral("the record is no longer there"));
        noteWritten(&table, row);
        return {};
    });
}

// The notes live in a table of their own beside the register's tables, made with the first note.
Status SqliteBackend::noteReservation(int handle, qint64 row) {
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    const QByteArray table = tables_.at(std::size_t(handle))->def.physicalName.toUtf8();
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    return writing([&]() -> Status {
        if (Status s = exec("CREATE TABLE IF NOT EXISTS \"_reserved\" (tbl TEXT NOT NULL, row "
                            "INTEGER NOT NULL, host TEXT NOT NULL, pid INTEGER NOT NULL, "
                            "PRIMARY KEY (tbl, row))");
            !s)
            return s;
        sqlite3_stmt* note = nullptr;
        int rc =
            sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO \"_reserved\" VALUES (?1, ?2, ?3, ?4)",
                               -1, &note, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(note, 1, table.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(note, 2, row);
            sqlite3_bind_text(note, 3, host.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(note, 4, qint64(getpid()));
            rc = sqlite3_step(note);
        }
        sqlite3_finalize(note);
        return rc == SQLITE_DONE ? Status() : Status(errorOf(rc));
    });
}

Status SqliteBackend::dropReservation(const QString& table, qint64 row) {
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    const QByteArray name = table.toUtf8();
    return writing([&]() -> Status {
        sqlite3_stmt* drop = nullptr;
        int rc = sqlite3_prepare_v2(db_, "DELETE FROM \"_reserved\" WHERE tbl = ?1 AND row = ?2",
                                    -1, &drop, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(drop);
            return {}; // no note was ever made
        }
        sqlite3_bind_text(drop, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(drop, 2, row);
        rc = sqlite3_step(drop);
        sqlite3_finalize(drop);
        return rc == SQLITE_DONE ? Status() : Status(errorOf(rc));
    });
}

Result<std::vector<Reservation>> SqliteBackend::abandonedReservations() {
    std::vector<Reservation> found;
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT tbl, row, host, pid FROM \"_reserved\" ORDER BY tbl, row",
                           -1, &list, nullptr) != SQLITE_OK) {
        sqlite3_finalize(list);
        return found; // no note was ever made
    }
    const QString here = QSysInfo::machineHostName();
    int rc;
    while ((rc = sqlite3_step(list)) == SQLITE_ROW) {
        Reservation r;
        r.table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        r.row = sqlite3_column_int64(list, 1);
        r.host = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 2)));
        r.process = sqlite3_column_int64(list, 3);
        // Another host's copies cannot be asked; a process that answers a signal still runs.
        const bool running = r.host != here || r.process <= 0 ||
                             r.process > std::numeric_limits<pid_t>::max() ||
                             kill(pid_t(r.process), 0) == 0 || errno == EPERM;
        if (!running)
            found.push_back(std::move(r));
    }
    const Error failed = errorOf(rc);
    sqlite3_finalize(list);
    if (rc != SQLITE_DONE)
        return failed;
    return found;
}

} // namespace orvalis::store
