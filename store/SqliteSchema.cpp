// The SQLite engine's schema: a table and its keys made or brought up to date when the table
// is attached, and the keys rebuilt, set aside for a batch and put back.

#include "store/SqliteStatements.h"

namespace orvalis::store {

using sqlite::kFixedSlots;
using sqlite::quoted;

Status SqliteBackend::createSchema(TableSql& table, bool exists) {
    if (!exists) {
        QByteArray ddl = "CREATE TABLE IF NOT EXISTS " + table.name +
                         " (\"_position\" INTEGER PRIMARY KEY AUTOINCREMENT";
        for (std::size_t i = 0; i < table.def.fields.size(); ++i)
            ddl += ", " + quoted(table.def.fields[i].name) + table.columnType(int(i));
        ddl += ')';
        if (Status s = exec(ddl.constData()); !s)
            return s;
    } else {
        // A register written by an older build may lack fields added since; they start empty.
        for (const QString& name : missingColumns(table.def)) {
            const QByteArray alter = "ALTER TABLE " + table.name + " ADD COLUMN " + quoted(name) +
                                     table.columnType(table.def.fieldIndex(name));
            if (Status s = exec(alter.constData()); !s)
                return s;
        }
    }
    for (const auto& key : table.keys) {
        QByteArray indexed = " ON " + table.name + " (";
        for (std::size_t i = 0; i < key.terms.size(); ++i)
            indexed += (i ? ", " : "") + key.terms[i];
        indexed += ')';
        if (!key.condition.isEmpty())
            indexed += " WHERE " + key.condition;
        if (!key.olderTwin.isEmpty()) {
            if (Status s = createKeptUniqueIndex(table, key, indexed); !s)
                return s;
            continue;
        }
        const QByteArray ddl = QByteArray("CREATE ") + (key.def.unique ? "UNIQUE " : "") +
                               "INDEX IF NOT EXISTS " + key.indexName + indexed;
        if (const int rc = sqlite3_exec(db_, ddl.constData(), nullptr, nullptr, nullptr);
            rc != SQLITE_OK) {
            if ((rc & 0xff) != SQLITE_CONSTRAINT)
                return errorOf(rc);
            const int number = int(&key - table.keys.data());
            return Status(ErrorKind::DuplicateKey,
                          QStringLiteral("two or more %1 records hold the same value of the "
                                         "unique key %2:%3; \"orvalis-admin check\" lists them, "
                                         "and the register opens again once all but one of "
                                         "each are renumbered or deleted")
                              .arg(table.def.label, table.def.prefix, key.def.name),
                          number);
        }
    }
    return {};
}

Status SqliteBackend::createKeptUniqueIndex(TableSql& table, const KeySql& key,
                                            const QByteArray& indexed) {
    const QString index = table.def.physicalName + u'_' + key.def.name;
    // Older registers kept such a key twice: its own index and a unique one beside it, each as
    // large as the other. One unique index keeps the order and refuses a repeated value alike.
    const QByteArray dropTwin = "DROP INDEX IF EXISTS " + quoted(QString::fromUtf8(key.olderTwin));
    if (Status s = exec(dropTwin.constData()); !s)
        return s;
    if (isUniqueIndex(table.def.physicalName, index))
        return {};
    // A register written before the key was kept unique may already hold a repeated value; it
    // still opens with the key as a plain index, and gets the unique one at an open after the
    // repetition is gone.
    const bool repeated = holdsRepeatedValue(table, key);
    if (!repeated) {
        const QByteArray drop = "DROP INDEX IF EXISTS " + key.indexName;
        if (Status s = exec(drop.constData()); !s)
            return s;
    }
    const QByteArray ddl = QByteArray("CREATE ") + (repeated ? "" : "UNIQUE ") +
                           "INDEX IF NOT EXISTS " + key.indexName + indexed;
    return exec(ddl.constData());
}

bool SqliteBackend::isUniqueIndex(const QString& table, const QString& index) {
    sqlite3_stmt* stmt = nullptr;
    bool unique = false;
    if (sqlite3_prepare_v2(db_,
                           "SELECT count(*) FROM pragma_index_list(?1) WHERE name = ?2 AND "
                           "\"unique\" = 1",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        const QByteArray physical = table.toUtf8();
        const QByteArray name = index.toUtf8();
        sqlite3_bind_text(stmt, 1, physical.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, name.constData(), -1, SQLITE_TRANSIENT);
        unique = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0;
    }
    sqlite3_finalize(stmt);
    return unique;
}

bool SqliteBackend::holdsRepeatedValue(const TableSql& table, const KeySql& key) {
    QByteArray terms;
    for (const auto& term : key.terms)
        terms += (terms.isEmpty() ? "" : ", ") + term;
    const QByteArray sql = "SELECT 1 FROM " + table.name +
                           (key.condition.isEmpty() ? QByteArray() : " WHERE " + key.condition) +
                           " GROUP BY " + terms + " HAVING count(*) > 1 LIMIT 1";
    sqlite3_stmt* stmt = nullptr;
    bool repeated = false;
    if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &stmt, nullptr) == SQLITE_OK)
        repeated = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return repeated;
}

Result<int> SqliteBackend::attach(const TableDef& def) {
    if (!db_)
        return Error{ErrorKind::NotOpen, QStringLiteral("the register is not open")};
    if (auto it = tableByName_.constFind(def.physicalName.toLower()); it != tableByName_.cend())
        return *it;

    auto table = std::make_unique<TableSql>();
    table->def = def;
    table->name = quoted(def.physicalName);
    table->columns = "rowid";
    for (const auto& f : def.fields) {
        table->columns += ", " + quoted(f.name);
        table->empties.push_back(emptyValue(f));
    }
    // A text field that a case-insensitive key uses compares case-insensitively by default,
    // so that key terms are plain columns: SQLite seeks an index with a row value such as
    // ("TITLE", rowid) > (?, ?) only when its terms are columns, not COLLATE expressions.
    table->caseFolded.assign(def.fields.size(), false);
    for (const auto& k : def.keys)
        for (int c : k.components)
            if (k.caseInsensitive && def.fields.at(std::size_t(c)).isText())
                table->caseFolded[std::size_t(c)] = true;
    for (const auto& k : def.keys) {
        KeySql key;
        key.def = k;
        key.indexName = quoted(def.physicalName + u'_' + k.name);
        if (k.uniqueInStore && !k.unique)
            key.olderTwin = (def.physicalName + u'_' + k.name + QStringLiteral("_unique")).toUtf8();
        QByteArray empties;
        for (int c : k.components) {
            const FieldDef& f = def.fields.at(std::size_t(c));
            QByteArray term = quoted(f.name);
            if (f.isText() && !k.caseInsensitive && table->caseFolded[std::size_t(c)])
                term += " COLLATE BINARY";
            key.terms.push_back(term);
            empties += (empties.isEmpty() ? "" : " AND ") + quoted(f.name) +
                       (f.isText() ? " = ''" : " = 0");
        }
        if (k.excludeEmpty)
            key.condition = "NOT (" + empties + ')';
        key.stmts.assign(std::size_t(kFixedSlots + 2 * k.components.size()), nullptr);
        table->keys.push_back(std::move(key));
    }

    // Does the table exist, and with all its keys?
    sqlite3_stmt* probe = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_schema WHERE type = ?1 AND name = ?2",
                           -1, &probe, nullptr) != SQLITE_OK)
        return errorOf(sqlite3_errcode(db_));
    auto present = [&](const char* type, const QString& name) {
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(probe, 1, type, -1, SQLITE_STATIC);
        sqlite3_bind_text(probe, 2, n.constData(), -1, SQLITE_TRANSIENT);
        const bool found = sqlite3_step(probe) == SQLITE_ROW && sqlite3_column_int(probe, 0) > 0;
        sqlite3_reset(probe);
        return found;
    };
    const bool exists = present("table", def.physicalName);
    bool complete = exists;
    for (const auto& k : table->keys) {
        const QString index = def.physicalName + u'_' + k.def.name;
        complete = complete && present("index", index);
        // A kept-unique key is complete once its own index is the unique one; an older
        // register's separate unique index goes at the first open that may write.
        if (complete && !k.olderTwin.isEmpty())
            complete = !present("index", QString::fromUtf8(k.olderTwin)) &&
                       (isUniqueIndex(def.physicalName, index) || holdsRepeatedValue(*table, k));
    }
    sqlite3_finalize(probe);
    const QStringList missing = exists ? missingColumns(def) : QStringList();
    complete = complete && missing.isEmpty();

    if (!complete && readOnly_) {
        // Reading needs the table and its columns; a missing key only makes reads slower.
        if (!exists)
            return Error{ErrorKind::CannotCreate,
                         QStringLiteral("the register has no table %1").arg(def.physicalName)};
        if (!missing.isEmpty())
            return Error{ErrorKind::Failed, QStringLiteral("the table %1 has no column %2")
                                                .arg(def.physicalName, missing.join(u", "))};
    } else if (!complete) {
        TableSql& t = *table;
        Status created = writing([&] { return createSchema(t, exists); });
        if (!created) {
            Error error = created.error();
            if (error.kind != ErrorKind::Locked && error.kind != ErrorKind::DuplicateKey)
                error.kind = exists ? ErrorKind::Failed : ErrorKind::CannotCreate;
            return error;
        }
    }
    const int handle = int(tables_.size());
    table->createdAfterwards = !exists && hadTables_;
    tables_.push_back(std::move(table));
    tableByName_.insert(def.physicalName.toLower(), handle);
    return handle;
}

bool SqliteBackend::tableCreated(int handle) const {
    return tables_.at(std::size_t(handle))->createdAfterwards;
}

QStringList SqliteBackend::missingColumns(const TableDef& def) {
    sqlite3_stmt* info = nullptr;
    QStringList missing;
    if (sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info(?1)", -1, &info, nullptr) !=
        SQLITE_OK)
        return missing;
    const QByteArray physical = def.physicalName.toUtf8();
    sqlite3_bind_text(info, 1, physical.constData(), -1, SQLITE_TRANSIENT);
    QStringList present;
    while (sqlite3_step(info) == SQLITE_ROW)
        present << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0)));
    sqlite3_finalize(info);
    for (const auto& f : def.fields)
        if (!present.contains(f.name, Qt::CaseInsensitive))
            missing << f.name;
    return missing;
}

Status SqliteBackend::rebuildKeys(int handle) {
    if (readOnly_)
        return Status(ErrorKind::RebuildFailed, QStringLiteral("the register is read-only"));
    TableSql& table = *tables_.at(std::size_t(handle));
    // Statements hold the schema; let go of them so the keys can be replaced.
    for (auto& key : table.keys) {
        for (sqlite3_stmt*& stmt : key.stmts) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
        key.finalizeMany();
    }
    const QByteArray reindex = "REINDEX " + table.name;
    Status rebuilt = writing([&] { return exec(reindex.constData()); });
    if (rebuilt)
        return {};
    if (depth_ > 0) // replacing the keys opens the file again, which would end the transaction
        return Status(ErrorKind::RebuildFailed, rebuilt.text());
    // A key whose pages are unreadable cannot be emptied in place: forget it in the schema
    // (its pages stay unused in the file) and build it anew from the records.
    Status replaced = writing([&]() -> Status {
        if (Status s = exec("PRAGMA writable_schema = ON"); !s)
            return s;
        sqlite3_stmt* forget = nullptr;
        int rc = sqlite3_prepare_v2(db_,
                                    "DELETE FROM sqlite_schema WHERE type = 'index' AND "
                                    "tbl_name = ?1 AND name NOT LIKE 'sqlite_%'",
                                    -1, &forget, nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray physical = table.def.physicalName.toUtf8();
            sqlite3_bind_text(forget, 1, physical.constData(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(forget);
        }
        const Status s = rc == SQLITE_DONE ? Status() : Status(errorOf(rc));
        sqlite3_finalize(forget);
        exec("PRAGMA writable_schema = OFF").ok();
        return s;
    });
    if (replaced) {
        // The connection's copy of the schema is stale now; open again to read it afresh.
        const QString location = location_;
        std::vector<TableDef> defs;
        for (const auto& t : tables_)
            defs.push_back(t->def);
        const Result<OpenState> reopened = open(location);
        if (!reopened)
            return Status(ErrorKind::RebuildFailed, reopened.error().text);
        for (const auto& def : defs) {
            const Result<int> again = attach(def);
            if (!again)
                return Status(ErrorKind::RebuildFailed, again.error().text);
        }
        // Give the forgotten pages back; the keys work without this, so a failure is no failure.
        exec("VACUUM").ok();
        return {};
    }
    return Status(ErrorKind::RebuildFailed, rebuilt.text());
}

Status SqliteBackend::deferKeys(int handle) {
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    TableSql& table = *tables_.at(std::size_t(handle));
    // Keys that refuse a repeated value stay: every insert asks them.
    return writing([&]() -> Status {
        for (const auto& key : table.keys) {
            if (key.def.refusesDuplicates())
                continue;
            const QByteArray drop = "DROP INDEX IF EXISTS " + key.indexName;
            if (Status s = exec(drop.constData()); !s)
                return s;
        }
        return {};
    });
}

Status SqliteBackend::restoreKeys(int handle) {
    if (readOnly_)
        return Status(ErrorKind::ReadOnly, QStringLiteral("the register is open read-only"));
    TableSql& table = *tables_.at(std::size_t(handle));
    return writing([&] { return createSchema(table, true); });
}

} // namespace orvalis::store
