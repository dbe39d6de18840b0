#pragma once

#include "store/Backend.h"
#include "store/Record.h"

#include <memory>

namespace orvalis::store {

// Where a context stands in a table: the order it reads in, where the next read starts, and the
// record it read last (its row and the stored image that a change is checked against).
struct Cursor {
    // Where the next read of the order starts.
    enum class Anchor {
        Ends,     // at either end: next reads the first record, previous the last
        Values,   // at key values: next reads the first >= them, previous the last <= them
        Record,   // at a record read: next and previous read its neighbours
        AtRecord, // at a record: next and previous read that record first
        Stored,   // in the order the records were stored, past `row`: next only
    };

    int order = -1; // key number; -1 before an order is set (the first key is then used)
    Anchor anchor = Anchor::Ends;
    Values key; // the anchor's key values (Values: only the first `components`)
    int components = 0;
    qint64 row = 0;                     // the anchor's row (Record, AtRecord)
    qint64 current = 0;                 // the record read last, 0 when there is none
    Values image;                       // that record as stored when it was read
    bool partial = false;               // that record was read in part: it cannot be written
    quint64 imageMark = 0;              // the read that gave image (Row::readMark), 0 if none
    quint64 imageOpening = 0;           // the register's opening that read it (generation)
    std::vector<Unreadable> unreadable; // fields of that record the store could not read

    // Records of the order already read beyond the anchor in the walk's direction, the next one
    // at aheadAt; good only while the register's change mark is still aheadMark. A walk asks for
    // twice as many each time it runs out, so a long walk costs few reads and a short one reads
    // little more than it needs.
    // Shared by saved copies of the cursor; a record is moved out of it only while it is not
    // shared.
    std::shared_ptr<std::vector<Row>> ahead;
    std::size_t aheadAt = 0;
    bool aheadForward = true;
    int aheadCount = 0;
    FieldSet aheadFields = AllFields; // the fields those records were read with
    quint64 aheadMark = 0;
};

// The buffer and position of a table saved for a while (a lookup inside another operation).
struct Snapshot {
    Values buffer;
    Cursor cursor;
};

// The record a context read last, held to be made the record read last again later (and then
// changed) without reading it a second time; unlike a Snapshot it leaves out the walk's place
// and the buffer, which is filled from the record as read.
struct HeldRecord {
    qint64 row = 0;
    Values image;
    std::vector<Unreadable> unreadable;
    quint64 imageMark = 0;
    quint64 imageOpening = 0;
};

// One context's state of one table: its record buffer, its position and how often it opened
// the table. The buffer belongs to the context; the state only points at it.
struct TableState {
    Record* buffer = nullptr;
    int openCount = 0;
    Cursor cursor;
};

} // namespace orvalis::store
