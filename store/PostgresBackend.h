#pragma once

#include "store/Backend.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace orvalis::store {

// The register on a PostgreSQL server, reached through libpq at a connection URI
// (postgresql://user@host:port/dbname?sslmode=...). The tables live in the connection's current
// schema beside a table holding the register's format. Every table has a row-number column
// ("_position"), every key an index over its components and the row number (partial where
// empty entries are left out). Case-insensitive text components are kept a second time in
// folded form (see foldedKey), computed here so that the server orders and matches them exactly
// as the embedded register's collation does. Writers take one lock of the register for the
// length of their transaction, as on the embedded register, so cascades, checks and automatic
// numbers see no other station's half-done work; a wait longer than kLockWaitMs is reported as
// Locked. A connection lost outside a transaction is made again once before a statement fails.
class PostgresBackend final : public Backend {
public:
    static constexpr int kLockWaitMs = 10000;
    // The register's format, kept in the table "_orvalis_format"; a later one is refused.
    static constexpr int kFormat = 1;

    PostgresBackend();
    ~PostgresBackend() override;
    PostgresBackend(const PostgresBackend&) = delete;
    PostgresBackend& operator=(const PostgresBackend&) = delete;

    // Whether a register address names a server (a postgresql:// or postgres:// URI).
    static bool isServerAddress(const QString& location);
    // The address with any password replaced by asterisks, for showing.
    static QString maskedAddress(const QString& location);
    // The server and database an address names, for messages: "db on host:port".
    static QString serverName(const QString& location);
    // The key form of a case-insensitive text: its upper case in UTF-16 code units, big-endian,
    // so that the server's byte order is the order of the embedded register's collation.
    static QByteArray foldedKey(const QString& text);

    Result<OpenState> open(const QString& location) override;
    Result<OpenState> openForReading(const QString& location) override;
    void close() override;
    bool isOpen() const override { return conn_ != nullptr; }
    bool isReadOnly() const override { return readOnly_; }

    Result<int> attach(const TableDef& def) override;
    Status rebuildKeys(int table) override;
    bool tableCreated(int table) const override;

    Result<Row> seek(int table, int key, Seek how, const Values& keyValues, int components,
                     qint64 row) override;
    Result<Row> fetch(int table, int key, const Values& keyValues) override;
    Result<Row> read(int table, qint64 row) override;
    Result<Row> readNext(int table, qint64 row) override;

    Result<qint64> insert(int table, const Values& values) override;
    Status update(int table, qint64 row, const Values& image, const Values& values,
                  quint64 readMark) override;
    Status remove(int table, qint64 row) override;

    Status begin() override;
    Status commit() override;
    Status rollback() override;
    int transactionDepth() const override { return depth_; }
    void beginReads() override;
    void endReads() override;

    Status noteReservation(int table, qint64 row) override;
    Status dropReservation(const QString& table, qint64 row) override;
    Result<std::vector<Reservation>> abandonedReservations() override;

    // The SQL that reads key `key` of `table` in the given way (for checking query plans).
    QByteArray seekSql(int table, int key, Seek how, int components) const;
    // The server's plan for that read with the given key values, as EXPLAIN shows it.
    Result<QString> explainSeek(int table, int key, Seek how, const Values& keyValues,
                                int components, qint64 row);

    // One bound parameter list of a statement.
    struct Params {
        std::vector<QByteArray> data;
        std::vector<unsigned> types;
        std::vector<int> formats;
        void add(const Value& value);
        void addField(const FieldDef& field, const Value& value); // as the field's type
        void addNumber(qint64 n);
        void addText(const QString& text);
        void addBytes(const QByteArray& bytes);
    };

private:
    struct KeySql;
    struct TableSql;
    class Answer;

    Result<OpenState> connect(const QString& location, bool reading);
    Status setUpSession();
    bool reconnect();
    Error connectionError() const;
    Error errorOf(pg_result* result) const;
    Result<Answer> run(const QByteArray& sql, const Params& params = {}, bool keep = true);
    Status runStatus(const QByteArray& sql, const Params& params = {}, bool keep = false);
    Result<Row> rowOf(const Answer& answer, int at, const TableSql& table) const;
    Result<Row> firstRow(const QByteArray& sql, const Params& params, const TableSql& table);
    void bindKey(Params& params, const TableSql& table, const KeySql& key, const Values& keyValues,
                 int count) const;
    Params seekParams(int table, int key, Seek how, const Values& keyValues, int& components,
                      qint64 row) const;
    int findDuplicate(const TableSql& table, const Values& values, qint64 exceptRow);
    Status createSchema(TableSql& table, bool exists, const QStringList& missing);
    QStringList presentColumns(const TableSql& table);
    template <class F> Status writing(F&& write);

    pg_conn* conn_ = nullptr;
    QString location_;
    bool readOnly_ = false;
    bool hadTables_ = false;
    int depth_ = 0;
    bool reading_ = false;
    qint64 lockKey_ = 0;                     // the register's writer lock (per database and schema)
    QHash<QByteArray, QByteArray> prepared_; // statement text -> its name on this connection
    std::vector<std::unique_ptr<TableSql>> tables_;
    QHash<QString, int> tableByName_;
};

} // namespace orvalis::store
