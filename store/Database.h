#pragma once

#include "store/Backend.h"

#include <memory>

namespace orvalis::store {

// The register all tables live in: one backend connection, opened when the first table needs
// it. Transactions are the register's, so one transaction covers every table.
class Database {
public:
    explicit Database(std::unique_ptr<Backend> backend = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Puts another engine under the register (the register is closed first); every table
    // attaches again at its next open. For test doubles; without one (null), the register's
    // own engine for its location returns.
    void setBackend(std::unique_ptr<Backend> backend);

    // Where the register is: a file for the embedded SQLite register, a postgresql:// or
    // postgres:// address for a register on a server. Takes effect at the next open; the
    // engine follows the kind of location unless a test double was put under the register.
    void setLocation(const QString& location);
    // The engine a register at `location` is kept by.
    static std::unique_ptr<Backend> backendFor(const QString& location);
    const QString& location() const { return location_; }
    // The location as it may be shown: a server address without its password.
    QString shownLocation() const;

    // Opens the register only for reading from the next open on: nothing is created or written
    // (a missing register fails), and opening it answers Opened, as asked for.
    void setReadOnly(bool readOnly) { readOnlyWanted_ = readOnly; }
    bool readOnlyWanted() const { return readOnlyWanted_; }

    // Opens the register unless it is open. Returns how it was opened (Opened if it already was).
    Result<OpenState> ensureOpen();
    // True the first time it is asked after the register was opened read-only without having
    // asked for it, so that the user is told once, not once per table.
    bool takeReadOnlyNotice() {
        const bool tell = readOnlyNoticeDue_;
        readOnlyNoticeDue_ = false;
        return tell;
    }
    // Closes the register; every table attaches again at its next open.
    void close();
    bool isOpen() const { return backend_->isOpen(); }
    bool isReadOnly() const { return backend_->isReadOnly(); }
    // Counts the opens of the register, so a table knows when to attach again.
    quint64 generation() const { return generation_; }

    Backend& backend() { return *backend_; }

    // How many records the tables have read from the register since it was made (every record
    // a walk, fetch or position lookup brought back), so that callers can show that a read
    // touched only the records it needed.
    quint64 recordsRead() const { return recordsRead_; }
    void countRead() { ++recordsRead_; }
    // Changes whenever this process may have changed what the register holds (a write, a
    // rollback, the register opened again), so that records read ahead are known to be stale.
    quint64 changeMark() const { return writes_ + generation_; }
    void countWrite() { ++writes_; }

    Status begin() { return backend_->begin(); }
    Status commit() { return backend_->commit(); }
    Status rollback() {
        countWrite();
        return backend_->rollback();
    }
    int transactionDepth() const { return backend_->transactionDepth(); }
    void beginReads() { backend_->beginReads(); }
    void endReads() { backend_->endReads(); }

private:
    std::unique_ptr<Backend> backend_;
    bool ownEngine_ = true;     // the engine was chosen by the location, not put there
    bool serverEngine_ = false; // the chosen engine is the server's
    QString location_;
    quint64 generation_ = 0;
    quint64 recordsRead_ = 0;
    quint64 writes_ = 0;
    bool readOnlyWanted_ = false;
    bool readOnlyNoticeDue_ = false;
};

// A run of reads for the length of a scope (see Backend::beginReads).
class ReadRun {
public:
    explicit ReadRun(Database& db) : db_(db) { db_.beginReads(); }
    ~ReadRun() { db_.endReads(); }
    ReadRun(const ReadRun&) = delete;
    ReadRun& operator=(const ReadRun&) = delete;

private:
    Database& db_;
};

// A transaction for the length of a scope: begun at construction, rolled back at the end of the
// scope unless committed. Check ok() before relying on it.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db), began_(db.begin()) {}
    ~Transaction() {
        if (began_.ok() && !finished_)
            db_.rollback().ok();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool ok() const { return began_.ok(); }
    const Status& began() const { return began_; }
    Status commit() {
        finished_ = true;
        return db_.commit();
    }
    Status rollback() {
        finished_ = true;
        return db_.rollback();
    }

private:
    Database& db_;
    Status began_;
    bool finished_ = false;
};

} // namespace orvalis::store
