#pragma once

#include "store/Result.h"
#include "store/Schema.h"
#include "store/Value.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace orvalis::store {

// A field whose stored value the store cannot read as the field's type (a text in a number
// field, a fraction, a number beyond the field's range, binary data, text that is not UTF-8).
// The record carries the field's empty value in its place.
struct Unreadable {
    int field = 0;
    QString stored; // what is stored, described for a person: "the text \"thirty\""
};

// A stored record: its row number (the record's position) and its field values in field order.
struct Row {
    qint64 id = 0;
    Values values;
    std::vector<Unreadable> unreadable; // empty for a sound record
    // Names the moment of the read for update(), which may then know that the record cannot
    // have changed since; 0 when the engine gives no such mark.
    quint64 readMark = 0;
};

// Where an ordered read starts, relative to the key values (and row number) it is given.
enum class Seek {
    First,      // the first record of the order
    Last,       // the last record of the order
    After,      // the first record after (key..., row)
    AtOrAfter,  // the first record at or after (key..., row)
    Before,     // the last record before (key..., row)
    AtOrBefore, // the last record at or before (key..., row)
    FromValues, // the first record whose leading components are >= the values given
    UpToValues, // the last record whose leading components are <= the values given
};

// A record stored only to hold an automatic number while a form is filled in, noted with the copy
// of the program (host and process) that holds it.
struct Reservation {
    QString table; // physical name
    qint64 row = 0;
    QString host;
    qint64 process = 0;
};

// A number field of one table that names a record of another by that record's number (a task's
// project number): `field` of the table holds what `parentField` of table `parent` holds.
struct Reference {
    int field = 0;
    int parent = 0;
    int parentField = 0;
};

// Called with each record a whole-table read finds; false ends the read.
using RowVisitor = std::function<bool(const Row&)>;
// Called with each record that some references find nothing for: bit i of `missing` is set when
// reference i finds no record.
using OrphanVisitor = std::function<bool(const Row&, quint32 missing)>;

enum class OpenState {
    Opened,
    Created,   // a new register was made
    ReadOnly,  // the register could only be opened for reading
    Recreated, // the table was missing from a register that held others, and was made empty
};

// The engine under the store: one connection to one register holding every table. A backend
// serves one thread. Values given and returned are in stored form (see storedValue). Every read
// of an order leaves out the records that the key leaves out.
class Backend {
public:
    virtual ~Backend() = default;

    // Opens the register, creating it when it does not exist. A register that exists but
    // cannot be written is opened for reading (ReadOnly). Failures: CannotCreate, NotADatabase,
    // Failed. Never writes to a file that is not a register.
    virtual Result<OpenState> open(const QString& location) = 0;
    // Opens an existing register for reading only: nothing is created or written, not even a
    // missing table or key (NotFound when there is no register, NotADatabase for an empty
    // file). Answers ReadOnly.
    virtual Result<OpenState> openForReading(const QString& location) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool isReadOnly() const = 0;

    // Makes the table and its keys known and creates whatever of them is missing. Returns the
    // handle the other calls take. Failures: CannotCreate (also when read-only), Failed.
    // A missing column is added empty; a unique key that cannot be made because records already
    // repeat its value fails with DuplicateKey naming the key. Read-only, nothing is made: a
    // missing table or column fails, a missing key is done without.
    virtual Result<int> attach(const TableDef& def) = 0;
    // Whether attach made the table in a register that already held others (it had been lost).
    virtual bool tableCreated(int) const { return false; }
    // Rebuilds every key of the table. Failure: RebuildFailed. Inside a transaction only keys
    // whose pages can still be read are rebuilt.
    virtual Status rebuildKeys(int table) = 0;
    // A bulk load: the keys that allow repeated values are let go while many records are
    // stored, and built from the records once the load is done, which writes each of their
    // pages once instead of again for every transaction that touches it. Meanwhile their
    // orders still read correctly, only slowly. A register whose load ended before the keys
    // were back (the program stopped) gets them at its next open that may write. An engine may
    // keep its keys throughout, as the default does.
    virtual Status deferKeys(int) { return {}; }
    virtual Status restoreKeys(int) { return {}; }

    // One record of key `key`'s order; `keyValues` holds the first `components` component
    // values (all of them for After..AtOrBefore, with `row`). EndOfFile when there is none.
    virtual Result<Row> seek(int table, int key, Seek how, const Values& keyValues, int components,
                             qint64 row) = 0;
    // The first record whose key equals `keyValues` in every component; NotFound otherwise.
    virtual Result<Row> fetch(int table, int key, const Values& keyValues) = 0;
    // The record at row `row`; NotFound when there is none.
    virtual Result<Row> read(int table, qint64 row) = 0;
    // The first record stored at a row after `row`, keys or no keys (a record that every key
    // leaves out included); EndOfFile when there is none.
    virtual Result<Row> readNext(int table, qint64 row) = 0;

    // Up to `count` records of key `key`'s order, the first being the one seek() would find and
    // each of the others the one after (forward) or before (backward) the record before it, as
    // a walk reads them. Fewer when the order ends; EndOfFile when there is not even the first.
    // Only the fields in `fields` need be read (the key's components are among them); the others
    // may be left empty. The default reads just the first record, whole.
    virtual Result<std::vector<Row>> seekMany(int table, int key, Seek how, const Values& keyValues,
                                              int components, qint64 row, int count,
                                              FieldSet fields) {
        Q_UNUSED(count);
        Q_UNUSED(fields);
        Result<Row> first = seek(table, key, how, keyValues, components, row);
        if (!first)
            return first.error();
        std::vector<Row> rows;
        rows.push_back(std::move(first.value()));
        return rows;
    }

    // Whole-table reads for checking and copying a register, each one read of the register
    // however large the table, in the order the records were stored.

    // Every record of the table.
    virtual Status scan(int table, const RowVisitor& visit) {
        for (qint64 after = 0;;) {
            Result<Row> found = readNext(table, after);
            if (found.is(ErrorKind::EndOfFile))
                return {};
            if (!found)
                return found.status();
            after = found.value().id;
            if (!visit(found.value()))
                return {};
        }
    }
    // At least the records that hold a value the store cannot read as its field's type and those
    // that every key of the table leaves out; the caller judges each record it is given. The
    // default gives every record.
    virtual Status scanUnsound(int table, const RowVisitor& visit) { return scan(table, visit); }
    // The records for which some reference finds no record of its parent table; 0 and a value
    // the store cannot read as a number find none.
    virtual Status scanOrphans(int table, const std::vector<Reference>& references,
                               const OrphanVisitor& visit) {
        std::vector<QSet<qint64>> held(references.size());
        for (std::size_t i = 0; i < references.size(); ++i) {
            const Reference& ref = references[i];
            if (Status s =
                    scan(ref.parent,
                         [&](const Row& row) {
                             held[i].insert(toInteger(row.values.at(std::size_t(ref.parentField))));
                             return true;
                         });
                !s)
                return s;
        }
        return scan(table, [&](const Row& row) {
            quint32 missing = 0;
            for (std::size_t i = 0; i < references.size(); ++i) {
                const qint64 n = toInteger(row.values.at(std::size_t(references[i].field)));
                if (n == 0 || !held[i].contains(n))
                    missing |= quint32(1) << i;
            }
            return missing == 0 || visit(row, missing);
        });
    }
    // The records that share one value of key `key` (whose definition is `def`) with another
    // record, as groups of rows, each in ascending order; the groups in no particular order.
    // Records the key leaves out, and records holding a value of the key that the store cannot
    // read, are in no group.
    virtual Result<std::vector<std::vector<qint64>>> repeatedKeyValues(int table, int key,
                                                                       const KeyDef& def) {
        Q_UNUSED(key);
        QHash<QString, std::vector<qint64>> rows;
        const Status read = scan(table, [&](const Row& row) {
            QString value;
            bool empty = true;
            for (int c : def.components) {
                if (std::any_of(row.unreadable.begin(), row.unreadable.end(),
                                [c](const Unreadable& u) { return u.field == c; }))
                    return true;
                const Value& v = row.values.at(std::size_t(c));
                empty = empty && isEmptyValue(v);
                const QString text = toText(v);
                value += (def.caseInsensitive ? text.toCaseFolded() : text) + QChar(u'\x1f');
            }
            if (!(empty && def.excludeEmpty))
                rows[value].push_back(row.id);
            return true;
        });
        if (!read)
            return read.error();
        std::vector<std::vector<qint64>> groups;
        for (auto& group : rows)
            if (group.size() > 1)
                groups.push_back(std::move(group));
        return groups;
    }

    // Stores a new record; DuplicateKey names the unique key it would break.
    virtual Result<qint64> insert(int table, const Values& values) = 0;
    // Writes the record at `row` only when it still holds `image`: ChangedElsewhere or
    // DeletedElsewhere otherwise, and nothing is written. DuplicateKey as for insert.
    // `readMark` is the Row::readMark of the read that gave `image` (0 when unknown).
    virtual Status update(int table, qint64 row, const Values& image, const Values& values,
                          quint64 readMark) = 0;
    // NotFound when the record is already gone.
    virtual Status remove(int table, qint64 row) = 0;

    // Transactions nest: the outermost begin takes the write lock at once (waiting for another
    // station up to the lock wait), inner ones are save points. Rollback undoes back to the
    // matching begin.
    virtual Status begin() = 0;
    virtual Status commit() = 0;
    virtual Status rollback() = 0;
    virtual int transactionDepth() const = 0;

    // A run of reads (a report's batch) done as one snapshot of the register, without taking
    // the register's lock again for every read. It ends at endReads(), or when a transaction
    // begins. A hint: an engine may do nothing, as the default does.
    virtual void beginReads() {}
    virtual void endReads() {}

    // Reservations of automatic numbers: noted when a number is reserved and dropped when the
    // record is completed or given up, each in the transaction of that write, so that a copy of
    // the program that ends without either leaves a note behind. abandonedReservations lists
    // the notes of copies on this host that are no longer running. An engine that keeps no
    // notes has none.
    virtual Status noteReservation(int, qint64) { return {}; }
    virtual Status dropReservation(const QString&, qint64) { return {}; }
    virtual Result<std::vector<Reservation>> abandonedReservations() {
        return std::vector<Reservation>{};
    }
};

} // namespace orvalis::store
