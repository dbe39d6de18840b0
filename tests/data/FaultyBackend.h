#pragma once

#include "store/PostgresBackend.h"
#include "store/SqliteBackend.h"
#include "support/RegisterPlace.h"

#include <QHash>

#include <functional>

namespace orvalis::test {

// The register's engine (SQLite, or the server's when the suite runs there) with hooks that a test
// uses to make one write fail, to stop a process in the middle of a cascade, to let another station
// act between a read and a write, to refuse transactions, or to make the register read-only.
class FaultyBackend final : public store::Backend {
public:
    enum class Op { Insert, Update, Remove };

    // Called before each write with the physical table; a failure is returned instead of writing.
    std::function<store::Status(Op, const QString& table)> beforeWrite;
    // Called before each ordered read; a failure is returned instead of reading.
    std::function<store::Status(const QString& table)> beforeSeek;
    // Called after each ordered read that found a record.
    std::function<void(const QString& table, store::Seek)> afterSeek;
    // Called before each outermost begin; a failure is returned instead of beginning.
    std::function<store::Status()> beforeBegin;
    bool readOnly = false;
    int begins = 0;

    store::Backend& inner() { return *inner_; }
    QString tableName(int handle) const { return names_.value(handle); }

    store::Result<store::OpenState> open(const QString& location) override {
        return inner_->open(location);
    }
    store::Result<store::OpenState> openForReading(const QString& location) override {
        return inner_->openForReading(location);
    }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    bool isReadOnly() const override { return readOnly || inner_->isReadOnly(); }
    store::Result<int> attach(const store::TableDef& def) override {
        store::Result<int> handle = inner_->attach(def);
        if (handle)
            names_.insert(handle.value(), def.physicalName);
        return handle;
    }
    store::Status rebuildKeys(int table) override { return inner_->rebuildKeys(table); }
    bool tableCreated(int table) const override { return inner_->tableCreated(table); }
    store::Result<store::Row> seek(int table, int key, store::Seek how,
                                   const store::Values& keyValues, int components,
                                   qint64 row) override {
        if (beforeSeek)
            if (store::Status s = beforeSeek(names_.value(table)); !s)
                return s;
        store::Result<store::Row> found = inner_->seek(table, key, how, keyValues, components, row);
        if (found && afterSeek)
            afterSeek(names_.value(table), how);
        return found;
    }
    store::Result<store::Row> fetch(int table, int key, const store::Values& keyValues) override {
        return inner_->fetch(table, key, keyValues);
    }
    store::Result<store::Row> read(int table, qint64 row) override {
        return inner_->read(table, row);
    }
    store::Result<store::Row> readNext(int table, qint64 row) override {
        return inner_->readNext(table, row);
    }
    store::Result<qint64> insert(int table, const store::Values& values) override {
        if (store::Status s = hook(Op::Insert, table); !s)
            return s;
        return inner_->insert(table, values);
    }
    store::Status update(int table, qint64 row, const store::Values& image,
                         const store::Values& values, quint64 readMark) override {
        if (store::Status s = hook(Op::Update, table); !s)
            return s;
        return inner_->update(table, row, image, values, readMark);
    }
    store::Status remove(int table, qint64 row) override {
        if (store::Status s = hook(Op::Remove, table); !s)
            return s;
        return inner_->remove(table, row);
    }
    store::Status begin() override {
        if (inner_->transactionDepth() == 0) {
            ++begins;
            if (beforeBegin)
                if (store::Status s = beforeBegin(); !s)
                    return s;
        }
        return inner_->begin();
    }
    store::Status commit() override { return inner_->commit(); }
    store::Status rollback() override { return inner_->rollback(); }
    int transactionDepth() const override { return inner_->transactionDepth(); }
    store::Status noteReservation(int table, qint64 row) override {
        return inner_->noteReservation(table, row);
    }
    store::Status dropReservation(const QString& table, qint64 row) override {
        return inner_->dropReservation(table, row);
    }
    store::Result<std::vector<store::Reservation>> abandonedReservations() override {
        return inner_->abandonedReservations();
    }

private:
    store::Status hook(Op op, int table) {
        return beforeWrite ? beforeWrite(op, names_.value(table)) : store::Status();
    }

    std::unique_ptr<store::Backend> inner_ =
        RegisterPlace::onServer() ? std::unique_ptr<store::Backend>(new store::PostgresBackend)
                                  : std::unique_ptr<store::Backend>(new store::SqliteBackend);
    QHash<int, QString> names_;
};

} // namespace orvalis::test
