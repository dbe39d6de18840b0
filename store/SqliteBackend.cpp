// The SQLite engine's connection: opening the file and the pragmas it runs with, closing it,
// and the transactions (store/SqliteStatements.h holds what the engine's files share).

#include "store/SqliteStatements.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

namespace orvalis::store {

using sqlite::StatementUse;

namespace {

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
