#pragma once

#include "store/Backend.h"
#include "store/Record.h"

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
    std::vector<Unreadable> unreadable; // fields of that record the store could not read
};

// The buffer and position of a table saved for a while (a lookup inside another operation).
struct Snapshot {
    Values buffer;
    Cursor cursor;
};

// One context's state of one table: its record buffer, its position and how often it opened
// the table. The buffer belongs to the context; the state only points at it.
struct TableState {
    Record* buffer = nullptr;
    int openCount = 0;
    Cursor cursor;
};

} // namespace orvalis::store
