#pragma once

#include "store/Database.h"
#include "store/TableState.h"

namespace orvalis::store {

// One table of the register as every context sees it. The table holds what all contexts share
// (its definition and its place in the register); each call names the context's TableState,
// which holds that context's buffer, order, position and open count. Calls other than open
// need the table open in that state (NotOpen otherwise). Reads fill the state's buffer; writes
// take the record from it and leave it in stored form (STRING fields without trailing blanks
// and cut to size).
class Table {
public:
    Table(Database& db, TableDef def);

    const TableDef& def() const { return def_; }
    Database& database() { return db_; }

    // Counts an open in this state. The first open in the process also makes the table known
    // to the register, creating it when missing, and answers Created or ReadOnly then; later
    // opens answer Opened. Failures (nothing counted): CannotCreate, NotADatabase, Failed.
    Result<OpenState> open(TableState& state);
    // Counts a close; at 0 the state forgets its order and position.
    void close(TableState& state);
    bool isOpen(const TableState& state) const { return state.openCount > 0; }
    bool isReadOnly() const { return db_.isReadOnly(); }

    // Empties the buffer (blank texts, zero numbers).
    void clear(TableState& state) const;

    // Reads key `key`'s order from its ends: next gives the first record, previous the last.
    void setOrder(TableState& state, int key) const;
    // Reads key `key`'s order from the key values in the buffer, of which only the first
    // `components` count (all when -1): next gives the first record at or after them, previous
    // the last at or before them.
    void setPosition(TableState& state, int key, int components = -1) const;
    // Reads key `key`'s order from the record at `position`: next or previous gives that record
    // first. NotFound when the position names no record.
    Status setPositionAt(TableState& state, int key, QStringView position);

    // Reads the table in the order its records were stored, whatever its keys hold: next gives
    // every record once, a record that every key leaves out included; previous gives EndOfFile.
    // For checking and copying a whole table.
    void setStoredOrder(TableState& state) const;

    // The next or previous record of the order into the buffer; EndOfFile past the end, and
    // then the buffer and position stay as they were. A walk that needs only some fields names
    // them in `fields`: the others (but the order's key components, always read) are empty in
    // the buffer, and the record cannot be changed or deleted until it is read whole
    // (NoCurrentRecord).
    Status next(TableState& state, FieldSet fields = AllFields);
    Status previous(TableState& state, FieldSet fields = AllFields);

    // The first record whose key equals the key values in the buffer into the buffer; NotFound
    // otherwise (the buffer is then unchanged). The walk position is not moved.
    Status fetch(TableState& state, int key);
    // The record at `position` into the buffer; NotFound when there is none.
    Status fetchAt(TableState& state, QStringView position);

    // The position of the record read last: a text by which fetchAt finds it again (empty when
    // there is no such record). Two positions of one record are equal texts.
    QString position(const TableState& state) const;
    // The fields of the record read last whose stored values the store could not read as their
    // type; the buffer holds the fields' empty values instead.
    const std::vector<Unreadable>& unreadable(const TableState& state) const {
        return state.cursor.unreadable;
    }

    // Stores the buffer as a new record, which becomes the record read last. A number beyond its
    // field's range is refused (Failed), as it is by update.
    // DuplicateKey (Error::key names the key), ReadOnly, Locked, Failed.
    Status insert(TableState& state);
    // Writes the buffer over the record read last, only when the stored record is still as it
    // was read: ChangedElsewhere or DeletedElsewhere otherwise, and nothing is written.
    // NoCurrentRecord when nothing was read, or only some of its fields. DuplicateKey,
    // ReadOnly, Locked, Failed.
    Status update(TableState& state);
    // Deletes the record read last. NoCurrentRecord (as for update), NotFound, ReadOnly, Locked,
    // Failed.
    Status remove(TableState& state);

    // Notes the record read last as holding a reserved automatic number / drops such a note (see
    // Backend::noteReservation).
    Status noteReservation(const TableState& state);
    Status dropReservation(qint64 row);

    Snapshot save(const TableState& state) const;
    void restore(TableState& state, const Snapshot& snapshot) const;
    // The record read last, held (see HeldRecord), and made the record read last again, with
    // the buffer holding it as read; the walk's place stays where it is.
    HeldRecord hold(const TableState& state) const;
    void takeBack(TableState& state, HeldRecord&& held) const;

    // Whole-table reads for checking and copying, each one read of the register in the order the
    // records were stored (see Backend::scan). The records are handed to `visit`; the buffer and
    // the walk are left as they were.
    Status scan(const TableState& state, const RowVisitor& visit);
    // The records that hold a value the store cannot read (Row::unreadable names the fields) or
    // that every key leaves out (inNoKey).
    Status scanUnsound(const TableState& state, const RowVisitor& visit);
    // Whether every key of the table leaves out a record holding these values (as read).
    bool inNoKey(const Values& values) const;
    // A number field that names a record of another table (`parent`, open in some context) by
    // its number field `parentField`.
    struct Link {
        int field = 0;
        Table* parent = nullptr;
        int parentField = 0;
    };
    // The records of which some link finds no record: bit i of `missing` for link i.
    Status scanOrphans(const TableState& state, const std::vector<Link>& links,
                       const OrphanVisitor& visit);
    // The groups of records (rows ascending) that share one value of key `key`, see
    // Backend::repeatedKeyValues.
    Result<std::vector<std::vector<qint64>>> repeatedKeyValues(const TableState& state, int key);

    // Builds every key of the table again from the records. RebuildFailed.
    Status rebuildKeys();
    // Lets go of the keys that allow repeated values for a bulk load, and builds them again
    // afterwards (see Backend::deferKeys).
    Status deferKeys();
    Status restoreKeys();

    // The buffer's values in stored form / the key's component values taken from values.
    Values bufferValues(const TableState& state) const;
    Values keyValues(int key, const Values& values) const;

private:
    Status attached();
    Status ensureUsable(const TableState& state);
    void load(TableState& state, Row&& row, FieldSet fields = AllFields) const;
    Status walk(TableState& state, bool forward, FieldSet fields);
    // NoCurrentRecord unless a whole record was read last.
    Status writable(const TableState& state) const;
    // Failed when a number does not fit its field: the store never wraps a number around.
    Status fits(const Values& values) const;

    Database& db_;
    TableDef def_;
    int handle_ = -1;
    quint64 attachedGeneration_ = 0;
};

} // namespace orvalis::store
