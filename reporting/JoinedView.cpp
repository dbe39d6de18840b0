/*
 * Walks a nested join like an odometer. After the first row, next advances the deepest level that
 * still has a record and re-reads every level below it from its first linked record, so each call
 * leaves one joined row in the table buffers. A level without records is left blank, so its parent
 * still yields one row. has_ records which levels hold a record, and linkValues_ with
 * linkComponents_ keep each level's key prefix so a scan stops when it leaves its parent's
 * records. Read errors other than not-found or end of file set failed_, which ends the walk.
 */
#include "reporting/JoinedView.h"

#include "data/TableObject.h"

#include <algorithm>

namespace orvalis {

namespace {

// Takes the key values of the table buffer for the key's index and keeps the first components;
// with 0 components the result is empty.
store::Values keyPrefix(Context& ctx, Key key, int components) {
    store::Table& table = tableObject(key.table).storeTable(ctx);
    const store::TableState& state = ctx.state(key.table);
    store::Values values = table.keyValues(key.index, table.bufferValues(state));
    values.resize(std::size_t(components));
    return values;
}

} // namespace

JoinedView::JoinedView(Context& ctx, std::vector<ViewLevel> levels)
    : ctx_(ctx), levels_(std::move(levels)), has_(levels_.size(), false),
      linkValues_(levels_.size()), linkComponents_(levels_.size(), 0) {}

// Resets the walk so the next call to next starts again from the first record.
void JoinedView::rewind() {
    started_ = false;
    ended_ = false;
    failed_ = false;
    std::fill(has_.begin(), has_.end(), false);
}

// Level 0 is bounded only by its optional within test. Deeper levels compare the saved link prefix
// with the key of the last record read. No link components means no bound, and a read key shorter
// than the prefix fails.
bool JoinedView::linked(std::size_t level) const {
    const ViewLevel& l = levels_[level];
    if (level == 0)
        return !l.within || l.within(ctx_);
    // The walk keeps the key values of the record it read last.
    const int n = linkComponents_[level];
    const store::Values& read = ctx_.state(l.key.table).cursor.key;
    if (n == 0)
        return true;
    if (read.size() < std::size_t(n))
        return false;
    return std::equal(linkValues_[level].begin(), linkValues_[level].end(), read.begin());
}

// Reads the level's first record for the records above it; false when there is none.
bool JoinedView::first(std::size_t level) {
    const ViewLevel& l = levels_[level];
    TableObject& table = tableObject(l.key.table);
    // When the parent level has no record, this level's buffer is blanked and it has none either.
    if (level > 0 && !has_[level - 1]) {
        table.clear(ctx_);
        return false;
    }
    table.clear(ctx_);
    const int n = l.link ? l.link(ctx_) : 0;
    linkComponents_[level] = n;
    linkValues_[level] = keyPrefix(ctx_, l.key, n);
    // A single level fetches one record by exact key. NotFound only means there is no record; any
    // other error marks the walk failed.
    if (l.single) {
        const store::Status s = table.fetch(ctx_, l.key);
        if (s.ok())
            return true;
        if (!s.is(store::ErrorKind::NotFound))
            failed_ = true;
        table.clear(ctx_);
        return false;
    }
    // With a link, reading starts at the matching key prefix; without one it starts at the
    // beginning of the order.
    if (n > 0)
        table.setPosition(ctx_, l.key, n);
    else
        table.setOrder(ctx_, l.key);
    return advance(level);
}

// Reads the level's next record for the records above it; false past the last. The buffer is
// left blank then.
bool JoinedView::advance(std::size_t level) {
    const ViewLevel& l = levels_[level];
    TableObject& table = tableObject(l.key.table);
    // A single level below the top holds one record per parent, so it never advances.
    if (l.single && level > 0)
        return false;
    store::Status s = table.next(ctx_);
    // Only the top level filters with accept, skipping records while they stay within bounds.
    if (level == 0 && l.accept) {
        while (s.ok() && linked(level) && !l.accept(ctx_))
            s = table.next(ctx_);
    }
    if (s.ok() && linked(level))
        return true;
    if (!s.ok() && !s.is(store::ErrorKind::EndOfFile))
        failed_ = true;
    return false;
}

// Each level that found no record has its buffer cleared, so its values in the row show blank.
void JoinedView::descend(std::size_t from) {
    for (std::size_t i = from; i < levels_.size(); ++i) {
        has_[i] = first(i);
        if (!has_[i])
            tableObject(levels_[i].key.table).clear(ctx_);
    }
}

bool JoinedView::next() {
    if (ended_ || failed_)
        return false;
    if (!started_) {
        started_ = true;
        has_[0] = first(0);
        if (!has_[0] || failed_) {
            ended_ = true;
            return false;
        }
        descend(1);
        return !failed_;
    }
    // Goes from the deepest level up and advances the first level that can, then restarts the
    // levels under it. A level that has run out is marked empty, and its parent is tried next.
    for (std::size_t i = levels_.size(); i-- > 0;) {
        if (!has_[i])
            continue;
        if (advance(i)) {
            descend(i + 1);
            return !failed_;
        }
        if (failed_)
            return false;
        has_[i] = false;
    }
    ended_ = true;
    return false;
}

} // namespace orvalis
