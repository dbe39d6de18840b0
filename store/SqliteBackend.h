#pragma once

#include "store/Backend.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orvalis::store {

// The register as one SQLite database file: every table a SQL table named by its physical name,
// every key a (partial, where empty entries are left out) index, a record's position its row
// number. The file runs in WAL mode with synchronous=FULL, waits up to kLockWaitMs for another
// station's lock, and takes the write lock at the start of every writing transaction. Statements
// are prepared once per table, key and kind of read, and every value is bound as a parameter.
class SqliteBackend final : public Backend {
public:
    static constexpr int kLockWaitMs = 10000;
    // The register's format, kept in the file (PRAGMA user_version); a later one is refused.
    static constexpr int kFormat = 1;

    SqliteBackend();
    ~SqliteBackend() override;
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    Result<OpenState> open(const QString& location) override;
    Result<OpenState> openForReading(const QString& location) override;
    void close() override;
    bool isOpen() const override { return db_ != nullptr; }
    bool isReadOnly() const override { return readOnly_; }

    Result<int> attach(const TableDef& def) override;
    Status rebuildKeys(int table) override;
    Status deferKeys(int table) override;
    Status restoreKeys(int table) override;
    bool tableCreated(int table) const override;

    Result<Row> seek(int table, int key, Seek how, const Values& keyValues, int components,
                     qint64 row) override;
    Result<Row> fetch(int table, int key, const Values& keyValues) override;
    Result<Row> read(int table, qint64 row) override;
    Result<Row> readNext(int table, qint64 row) override;
    Result<std::vector<Row>> seekMany(int table, int key, Seek how, const Values& keyValues,
                                      int components, qint64 row, int count,
                                      FieldSet fields) override;

    Status scan(int table, const RowVisitor& visit) override;
    Status scanUnsound(int table, const RowVisitor& visit) override;
    Status scanOrphans(int table, const std::vector<Reference>& references,
                       const OrphanVisitor& visit) override;
    Result<std::vector<std::vector<qint64>>> repeatedKeyValues(int table, int key,
                                                               const KeyDef& def) override;

    Result<qint64> insert(int table, const Values& values) override;
    Status update(int table, qint64 row, const Values& image, const Values& values,
                  quint64 readMark) override;
    Status remove(int table, qint64 row) override;

    Status begin() override;
    Status commit() override;
    Status rollback() override;
    void beginReads() override;
    void endReads() override;
    int transactionDepth() const override { return depth_; }

    Status noteReservation(int table, qint64 row) override;
    Status dropReservation(const QString& table, qint64 row) override;
    Result<std::vector<Reservation>> abandonedReservations() override;

    // The SQL that reads key `key` of `table` in the given way (for checking query plans).
    // `limit` > 1 reads that many records on from the same place, in order.
    QByteArray seekSql(int table, int key, Seek how, int components, int limit = 1) const;

private:
    struct KeySql;
    struct TableSql;

    Result<OpenState> openFile(const QString& location, bool reading);
    Status prepareConnection(bool writable);
    QStringList missingColumns(const TableDef& def);
    Error errorOf(int rc, ErrorKind fallback = ErrorKind::Failed) const;
    Status exec(const char* sql);
    sqlite3_stmt* statement(sqlite3_stmt*& slot, const QByteArray& sql, Error* error);
    // The next row of a read into a record; the fields outside `fields` are left empty.
    Result<Row> stepRow(sqlite3_stmt* stmt, TableSql& table, FieldSet fields = AllFields);
    // The read of seekSql with another limit; for the reads past a record, `part` 1 gives only
    // the records that tie with it on the key, 2 only those beyond its key value (0 both). Only
    // the columns of `fields` are read (NULL in place of the others).
    QByteArray seekQuery(int table, int key, Seek how, int components, const QByteArray& limit,
                         int part = 0, FieldSet fields = AllFields) const;
    void bindSeek(sqlite3_stmt* stmt, TableSql& table, const KeySql& key, Seek how,
                  const Values& keyValues, int components, qint64 row);
    template <class F> Status eachRow(const QByteArray& sql, TableSql& table, F&& visit);
    int findDuplicate(const TableSql& table, const Values& values, qint64 exceptRow);
    Status createSchema(TableSql& table, bool exists);
    Status createKeptUniqueIndex(TableSql& table, const KeySql& key, const QByteArray& indexed);
    bool isUniqueIndex(const QString& table, const QString& index);
    bool holdsRepeatedValue(const TableSql& table, const KeySql& key);
    template <class F> Status writing(F&& write);

    // While this connection holds the write lock, no other station can change the register, so
    // a record read since the lock was taken still holds what was read unless this connection
    // wrote it since: update then need not compare the record with its image. A read is marked
    // with the count of the connection's writes at that moment (0 when no write lock is held);
    // each record written notes the count its write made. Taking the lock, letting it go and
    // every undo (a rollback, also to a save point) start a new era, in which the marks of
    // earlier reads count for nothing; so does any change that was not made record by record
    // here (found by SQLite's count of changed rows), for want of knowing what it changed.
    quint64 readMark();
    void newEra();
    void noteWritten(TableSql* table, qint64 row);
    bool unchangedSinceRead(const TableSql& table, qint64 row, quint64 readMark);
    quint64 writes_ = 0;
    quint64 eraStart_ = 1;
    qint64 accounted_ = 0; // SQLite's count of changed rows as the marks know it

    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    bool hadTables_ = false; // the register held tables when it was opened
    int depth_ = 0;
    bool reading_ = false; // inside beginReads()
    QString location_;
    std::vector<std::unique_ptr<TableSql>> tables_;
    QHash<QString, int> tableByName_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

} // namespace orvalis::store
