#pragma once

#include "data/Context.h"
#include "data/Dictionary.h"
#include "store/Value.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvalis {

// One record as a walk found it: its position (by which the table reads it again) and its
// values in field order, in stored form.
struct WalkedRecord {
    QString position;
    store::Values values;
};

// Walks one key order of one table through the table object of data/: the records whose leading
// key components equal the range (none held: the whole order) and that pass the filter, a few at
// a time by keyset reads, so a call costs about as many reads as the records it hands back (plus
// the records the filter passes over) whatever the size of the table. It holds no rows itself:
// the browse lists and the resource list, which walk through it, keep what they show and ask
// again from a record's position. (The task tree, the time line, the drop-down lists and the
// reports' joined views still read their tables by their own loops.)
//
// Buffer and position: the walk reads through the Context's buffer and position of the table
// (the filter sees each record there), and every call puts both back as they were before it
// returned, current record and change-watching image included. So a walk never disturbs a record
// a form is working on; load() is the one call that reads a record into the buffer for good.
//
// The table must be open in the Context for as long as the walker is used. Reads that fail (the
// register gone, a damaged key the table object could not rebuild) end a walk early, as the end
// of the order does; the table object has reported them.
class KeyWalker {
public:
    // Called with the record in the table's buffer; false passes the record over.
    using Filter = std::function<bool(const Context&)>;

    KeyWalker(Context& ctx, Key key);

    Context& ctx() const { return ctx_; }
    TableId table() const { return key_.table; }
    Key key() const { return key_; }

    // Another order of the same table; the range is dropped (the filter stays).
    void setKey(Key key);
    // Holds the first `held.size()` components of the key at these values (any form; they are
    // compared in stored form, text components as the key compares them).
    void setRange(store::Values held);
    const store::Values& range() const { return range_; }
    void setFilter(Filter filter);
    // The ends of the order that estimate() and near() measure against are read once and kept;
    // call this after the table has changed much (a list does it when it is read again).
    void forgetEnds() { endsKnown_ = false; }

    // Up to `count` records from the start / the end of the walk, in key order.
    std::vector<WalkedRecord> first(int count);
    std::vector<WalkedRecord> last(int count);
    // The record at `position` and up to `count` - 1 after it. When that record has left the
    // range, nothing; when it fails the filter, the records after it. When `position` is empty or
    // names no record any more (deleted meanwhile), the walk's first records.
    std::vector<WalkedRecord> from(const QString& position, int count);
    // Up to `count` records after / before the record at `position`, in key order (so before()
    // ends with the nearest one). Nothing when `position` names no record.
    std::vector<WalkedRecord> after(const QString& position, int count);
    std::vector<WalkedRecord> before(const QString& position, int count);
    // No record of the walk lies before / after the record at `position`.
    bool atStart(const QString& position);
    bool atEnd(const QString& position);

    // The first record whose key component for `field` is at or after `value` (texts as the key
    // compares them), the range held and the components between the range and `field` empty.
    // `field` -1 means the first component after the range. Nothing when no record lies there,
    // or when `field` is not a free component of the key.
    std::optional<WalkedRecord> locate(const store::Value& value, int field = -1);

    // Roughly where `record` lies in the walk, 0 (first) to 1 (last), measured on the first
    // component after the range between its values at the two ends (texts on their first three
    // letters). 0.5 when the walk is empty or its ends are equal there.
    double estimate(const WalkedRecord& record);
    // The first record at or after the value that estimate() would give `fraction` (0..1); the
    // last record when none is; nothing when the walk is empty.
    std::optional<WalkedRecord> near(double fraction);

    // Reads the record at `position` into the table's buffer and makes it the current record (the
    // one a change writes over). False when there is no such record; the buffer is then unchanged.
    bool load(const QString& position);
    // Whether values (a record's, in field order) lie in the range.
    bool inRange(const store::Values& values) const;

private:
    class Keep;
    const std::vector<int>& components() const;
    int freeField() const;
    void holdRange() const;
    void startAtEnds();
    bool startAt(const QString& position);
    std::vector<WalkedRecord> walk(bool forward, int count, const QString& skip = {});
    bool bufferInRange() const;
    void takeEnds();

    Context& ctx_;
    Key key_;
    store::Values range_;
    Filter filter_;
    bool endsKnown_ = false;
    store::Value low_, high_;
};

} // namespace orvalis
