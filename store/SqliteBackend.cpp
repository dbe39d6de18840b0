#include "store/SqliteBackend.h"

#include "store/CaseFold.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

#include <limits>
#include <map>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace orvalis::store {

namespace {

QByteArray quoted(const QString& name) {
    QByteArray out = name.toUtf8();
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

void bindValue(sqlite3_stmt* stmt, int index, const Value& value) {
    if (const QString* s = std::get_if<QString>(&value)) {
        const QByteArray utf8 = s->toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_int64(stmt, index, std::get<qint64>(value));
    }
}

// Resets a statement when the operation that used it ends, so no read stays open.
struct StatementUse {
    sqlite3_stmt* stmt;
    ~StatementUse() {
        if (stmt)
            sqlite3_reset(stmt);
    }
};

// A file that says it is a register but is shorter than its own header claims is a truncated
// copy; SQLite would only find out page by page.
bool looksTruncated(const QString& location) {
    QFile file(location);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    if (QFileInfo::exists(location + QStringLiteral("-wal")))
        return false; // pages may still be in the log
    auto be32 = [&](int at) {
        return quint32(quint8(header[at])) << 24 | quint32(quint8(header[at + 1])) << 16 |
               quint32(quint8(header[at + 2])) << 8 | quint32(quint8(header[at + 3]));
    };
    quint32 pageSize = quint32(quint8(header[16])) << 8 | quint8(header[17]);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = be32(28);
    const bool pagesValid = be32(24) == be32(92) && pages != 0;
    return pagesValid && qint64(file.size()) < qint64(pages) * pageSize;
}

} // namespace

// The SQL of one key, built once.
struct SqliteBackend::KeySql {
    KeyDef def;
    QByteArray indexName;
    QByteArray olderTwin;          // a uniqueInStore key's separate unique index of older registers
    QByteArray condition;          // "NOT (... all empty)", or empty when all are kept
    std::vector<QByteArray> terms; // each component as compared: "TITLE" COLLATE CASEFOLD
    std::vector<sqlite3_stmt*> stmts; // prepared on first use, see slotOf()
    // The same reads of several records (seekMany), by the fields they read and slot; past a
    // record, `beyond` reads the records beyond its value.
    std::map<std::pair<FieldSet, int>, sqlite3_stmt*> many;
    std::map<std::pair<FieldSet, int>, sqlite3_stmt*> beyond;
    void finalizeMany() {
        for (auto* reads : {&many, &beyond}) {
            for (auto& [which, stmt] : *reads)
                sqlite3_finalize(stmt);
            reads->clear();
        }
    }
};

struct SqliteBackend::TableSql {
    TableDef def;
    std::vector<bool> caseFolded; // per field: the column compares case-insensitively
    QByteArray columnType(int field) const {
        if (!def.fields.at(std::size_t(field)).isText())
            return " INTEGER NOT NULL DEFAULT 0";
        QByteArray type = " TEXT NOT NULL DEFAULT ''";
        if (caseFolded.at(std::size_t(field)))
            type += QByteArray(" COLLATE ") + kCaseFoldCollation;
        return type;
    }
    QByteArray name;
    QByteArray columns; // rowid, then every field
    Values empties;     // every field's empty value, where a record read starts
    // The columns of a read of only some fields: NULL in place of the others.
    QByteArray columnsOf(FieldSet fields) const {
        if (fields == AllFields)
            return columns;
        QByteArray chosen = "rowid";
        for (std::size_t i = 0; i < def.fields.size(); ++i)
            chosen += ", " + (holdsField(fields, int(i)) ? quoted(def.fields[i].name) : "NULL");
        return chosen;
    }
    // The fields as a read asks for them: AllFields when they are every field of the table.
    FieldSet chosen(FieldSet fields) const {
        const std::size_t n = def.fields.size();
        const FieldSet every = n >= 64 ? AllFields : (FieldSet(1) << n) - 1;
        return (fields & every) == every ? AllFields : fields & every;
    }
    std::vector<KeySql> keys;
    sqlite3_stmt* insert = nullptr;
    std::map<quint64, sqlite3_stmt*> updates; // by the set of fields written (bit per field)
    std::map<quint64, sqlite3_stmt*> writes;  // the same without comparing the record first
    // Rows written, by the count of their last write. A count from an earlier era is below
    // every mark that counts, so the rows need not be forgotten when an era starts; they are
    // only let go of when there are many.
    QHash<qint64, quint64> writtenAt;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* readNext = nullptr;

    // The stored values of fields read as empty because the store could not read them, by row:
    // a walk past such a record, or a change of it, must compare with what is really stored,
    // or the walk would find the same record again for ever. Only such records are kept here.
    std::map<qint64, std::vector<sqlite3_value*>> stored;
    bool createdAfterwards = false; // made at attach in a register that had other tables
    void rememberStored(qint64 row, std::vector<sqlite3_value*> raws) {
        forgetStored(row);
        if (stored.size() >= 4096)
            forgetStored();
        stored.emplace(row, std::move(raws));
    }
    void forgetStored(qint64 row) {
        auto it = stored.find(row);
        if (it == stored.end())
            return;
        for (sqlite3_value* v : it->second)
            sqlite3_value_free(v);
        stored.erase(it);
    }
    void forgetStored() {
        while (!stored.empty())
            forgetStored(stored.begin()->first);
    }
    // The stored value of `field` in `row` when it was read as `given` (its empty value).
    sqlite3_value* storedValueOf(qint64 row, int field, const Value& given) const {
        auto it = stored.find(row);
        if (it == stored.end() || !isEmptyValue(given) || std::size_t(field) >= it->second.size())
            return nullptr;
        return it->second[std::size_t(field)];
    }
    ~TableSql() { forgetStored(); }
};

namespace {

enum SlotKind {
    kFirst,
    kLast,
    kAfter,
    kAtOrAfter,
    kBefore,
    kAtOrBefore,
    kFetch,
    kDuplicate,
    kFixedSlots
};

int slotOf(Seek how, int components, int keyComponents) {
    switch (how) {
    case Seek::First:
        return kFirst;
    case Seek::Last:
        return kLast;
    case Seek::After:
        return kAfter;
    case Seek::AtOrAfter:
        return kAtOrAfter;
    case Seek::Before:
        return kBefore;
    case Seek::AtOrBefore:
        return kAtOrBefore;
    case Seek::FromValues:
        return kFixedSlots + components - 1;
    case Seek::UpToValues:
        return kFixedSlots + keyComponents + components - 1;
    }
    return kFirst;
}

} // namespace

SqliteBackend::SqliteBackend() = default;

SqliteBackend::~SqliteBackend() {
    close();
}

Error SqliteBackend::errorOf(int rc, ErrorKind fallback) const {
    const QString text =
        db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {ErrorKind::Locked, text};
    case SQLITE_READONLY:
        return {ErrorKind::ReadOnly, text};
    case SQLITE_CORRUPT:
        return {ErrorKind::KeyDamaged, text};
    case SQLITE_NOTADB:
        return {ErrorKind::NotADatabase, text};
    default:
        return {fallback, text};
    }
}

Status SqliteBackend::exec(const char* sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return errorOf(rc);
    return {};
}

sqlite3_stmt* SqliteBackend::statement(sqlite3_stmt*& slot, const QByteArray& sql, Error* error) {
    if (!slot) {
        const int rc = sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
        if (rc != SQLITE_OK) {
            *error = errorOf(rc);
            sqlite3_finalize(slot);
            slot = nullptr;
        }
    }
    return slot;
}

Result<OpenState> SqliteBackend::open(const QString& location) {
    return openFile(location, false);
}

Result<OpenState> SqliteBackend::openForReading(const QString& location) {
    return openFile(location, true);
}

Status SqliteBackend::prepareConnection(bool writable) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kLockWaitMs);
    // A name in double quotes is a column, never a text: a column missing from the file must
    // fail, not read as its own name.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    registerCaseFold(db_);

    // Reading the schema is the first touch of the file's content: a text file, random bytes or
    // a damaged copy fail here, before anything could be written to it.
    // Another copy of the program that is creating the file or switching it to WAL mode can
    // hold it for a moment without the busy handler being asked; try again until the lock wait
    // has passed.
    Status check;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        check = exec("SELECT count(*) FROM sqlite_schema");
        if (check.ok() && writable)
            check = exec("PRAGMA journal_mode=WAL");
        if (check.ok())
            check = exec("PRAGMA synchronous=FULL");
        // Pages read through a memory map cost no system call, and a larger page cache keeps
        // the upper levels of every key at hand, so paging a large table stays as cheap as a
        // small one.
        if (check.ok())
            check = exec("PRAGMA cache_size=-16384");
        if (check.ok())
            check = exec("PRAGMA mmap_size=268435456");
        if (check.ok() || !check.is(ErrorKind::Locked) || waited.elapsed() > kLockWaitMs)
            break;
        QThread::msleep(20);
    }
    return check;
}

Result<OpenState> SqliteBackend::openFile(const QString& location, bool reading) {
    close();
    location_ = location;
    const QFileInfo info(location);
    const bool existed = info.exists();
    const bool hasContent = existed && info.size() > 0;
    if (reading && !existed)
        return Error{ErrorKind::NotFound,
                     QStringLiteral("there is no register at %1").arg(location)};
    if (reading && !hasContent)
        return Error{ErrorKind::NotADatabase, QStringLiteral("the file is empty, not a register")};
    if (hasContent && looksTruncated(location))
        return Error{ErrorKind::NotADatabase, QStringLiteral("the file is shorter than its "
                                                             "header says (a truncated copy)")};

    const QByteArray path = QFile::encodeName(location);
    auto openWith = [&](int flags, const QByteArray& name) {
        sqlite3_close(db_);
        db_ = nullptr;
        const int rc =
            sqlite3_open_v2(name.constData(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_))
                                     : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(db_);
            db_ = nullptr;
            return Status(ErrorKind::Failed, text);
        }
        return Status();
    };
    Status opened = reading ? openWith(SQLITE_OPEN_READONLY, path)
                            : openWith(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path);
    if (!opened && !existed)
        return Error{ErrorKind::CannotCreate, opened.text()};
    if (!opened)
        opened = openWith(SQLITE_OPEN_READONLY, path);
    if (!opened)
        return opened.error();
    readOnly_ = reading || sqlite3_db_readonly(db_, "main") == 1;
    Status check = prepareConnection(!readOnly_);
    // Reading a register kept in WAL mode needs its shared-memory file; where that cannot be
    // made (a read-only folder, a full disk) the file is still read, as it stands, without
    // taking part in other stations' locking.
    const bool cannotShare = check.is(ErrorKind::ReadOnly) ||
                             (!check.ok() && check.kind() == ErrorKind::Failed && hasContent);
    if (cannotShare) {
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        url.setScheme(QStringLiteral("file"));
        url.setQuery(QStringLiteral("mode=ro&immutable=1"));
        opened = openWith(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, url.toEncoded());
        if (opened) {
            readOnly_ = true;
            check = prepareConnection(false);
        } else {
            check = opened;
        }
    }
    if (check.ok()) {
        // A register of a later format may hold what this version would spoil by writing.
        sqlite3_stmt* version = nullptr;
        int format = 0;
        if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &version, nullptr) == SQLITE_OK &&
            sqlite3_step(version) == SQLITE_ROW)
            format = sqlite3_column_int(version, 0);
        sqlite3_finalize(version);
        if (format > kFormat)
            check = Status(ErrorKind::LaterFormat,
                           QStringLiteral("the register was written by a later version of the "
                                          "program (format %1; this version knows formats up to "
                                          "%2)")
                               .arg(format)
                               .arg(kFormat));
        else if (format < kFormat && !readOnly_)
            check =
                exec(QByteArray("PRAGMA user_version=" + QByteArray::number(kFormat)).constData());
        sqlite3_stmt* count = nullptr;
        hadTables_ = false;
        if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'", -1,
                               &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            hadTables_ = sqlite3_column_int(count, 0) > 0;
        sqlite3_finalize(count);
    }
    if (!check.ok()) {
        Error error = check.error();
        if (error.kind == ErrorKind::KeyDamaged)
            error.kind = ErrorKind::NotADatabase;
        if (error.kind != ErrorKind::NotADatabase && error.kind != ErrorKind::LaterFormat)
            error.kind = existed ? ErrorKind::Failed : ErrorKind::CannotCreate;
        close();
        return error;
    }
    if (readOnly_)
        return OpenState::ReadOnly;
    return hasContent ? OpenState::Opened : OpenState::Created;
}

void SqliteBackend::close() {
    for (auto& table : tables_) {
        for (auto& key : table->keys) {
            for (sqlite3_stmt* stmt : key.stmts)
                sqlite3_finalize(stmt);
            key.finalizeMany();
        }
        sqlite3_finalize(table->insert);
        for (auto& [fields, stmt] : table->updates)
            sqlite3_finalize(stmt);
        for (auto& [fields, stmt] : table->writes)
            sqlite3_finalize(stmt);
        sqlite3_finalize(table->remove);
        sqlite3_finalize(table->read);
        sqlite3_finalize(table->readNext);
    }
    tables_.clear();
    tableByName_.clear();
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    sqlite3_finalize(rollback_);
    begin_ = commit_ = rollback_ = nullptr;
    depth_ = 0;
    reading_ = false;
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    readOnly_ = false;
    newEra();
}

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

template <class F> Status SqliteBackend::writing(F&& write) {
    if (depth_ > 0)
        return write();
    if (Status s = begin(); !s)
        return s;
    Status done = write();
    if (!done) {
        rollback().ok();
        return done;
    }
    return commit();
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

// A deferred transaction holds the shared lock from the first read to its end, so the reads in
// between neither take it again nor look for another station's changes each time.
void SqliteBackend::beginReads() {
    if (!db_ || depth_ > 0 || reading_)
        return;
    reading_ = exec("BEGIN DEFERRED").ok();
}

void SqliteBackend::endReads() {
    if (!reading_)
        return;
    reading_ = false;
    exec("COMMIT").ok();
}

Status SqliteBackend::begin() {
    if (!db_)
        return Status(ErrorKind::NotOpen, QStringLiteral("the register is not open"));
    endReads(); // a write sees the register as it is now, not the reads' snapshot
    if (depth_ == 0) {
        Error error;
        if (!begin_ && !statement(begin_, "BEGIN IMMEDIATE", &error))
            return error;
        StatementUse use{begin_};
        const int rc = sqlite3_step(begin_);
        if (rc != SQLITE_DONE)
            return errorOf(rc);
        newEra();
    } else {
        if (sqlite3_get_autocommit(db_))
            newEra(); // SQLite ended the transaction itself (after an I/O error)
        const QByteArray sp = "SAVEPOINT level" + QByteArray::number(depth_);
        if (Status s = exec(sp.constData()); !s)
            return s;
    }
    ++depth_;
    return {};
}

Status SqliteBackend::commit() {
    if (depth_ == 0)
        return Status(ErrorKind::Failed, QStringLiteral("no transaction to commit"));
    if (depth_ > 1) {
        const QByteArray sp = "RELEASE level" + QByteArray::number(depth_ - 1);
        Status s = exec(sp.constData());
        if (s)
            --depth_;
        return s;
    }
    Error error;
    if (!commit_ && !statement(commit_, "COMMIT", &error))
        return error;
    StatementUse use{commit_};
    const int rc = sqlite3_step(commit_);
    if (rc != SQLITE_DONE) {
        const Error failed = errorOf(rc);
        sqlite3_reset(commit_);
        rollback().ok();
        return failed;
    }
    depth_ = 0;
    newEra();
    return {};
}

Status SqliteBackend::rollback() {
    newEra(); // what was undone is not known record by record
    if (depth_ == 0)
        return Status(ErrorKind::Failed, QStringLiteral("no transaction to roll back"));
    if (depth_ > 1) {
        const QByteArray sp = QByteArray::number(depth_ - 1);
        const QByteArray sql = "ROLLBACK TO level" + sp + "; RELEASE level" + sp;
        --depth_;
        return exec(sql.constData());
    }
    depth_ = 0;
    if (sqlite3_get_autocommit(db_))
        return {}; // SQLite already rolled back (after an I/O error)
    Error error;
    if (!rollback_ && !statement(rollback_, "ROLLBACK", &error))
        return error;
    StatementUse use{rollback_};
    const int rc = sqlite3_step(rollback_);
    return rc == SQLITE_DONE ? Status() : Status(errorOf(rc));
}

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

namespace {
int collate(void*, int aBytes, const void* a, int bBytes, const void* b) {
    return caseFoldCompare(static_cast<const char*>(a), aBytes, static_cast<const char*>(b),
                           bBytes);
}
} // namespace

// Kept apart from the comparison itself, which the shell extension (store/extension) shares and
// which must not pull in the program's own SQLite.
int registerCaseFold(sqlite3* db) {
    return sqlite3_create_collation_v2(db, kCaseFoldCollation, SQLITE_UTF8, nullptr, collate,
                                       nullptr);
}

} // namespace orvalis::store
