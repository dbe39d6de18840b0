#pragma once

#include "data/Context.h"
#include "data/Dictionary.h"
#include "store/Result.h"

#include <functional>
#include <vector>

namespace orvalis {

// One table of a joined view. The outermost level walks its key order (from its ends, or from
// the key values its link puts into the buffer); every inner level is joined to the records of
// the levels above it: its link copies their values into its own buffer, and the level reads
// the records whose leading key components equal them. The outermost level's link says where its
// walk starts; its range says where it ends. A level with no matching record gives
// one row with its buffer (and those of the levels inside it) blank: the joins are outer.
struct ViewLevel {
    Key key;
    // Puts the key values to read from into the table's buffer (from the buffers of the levels
    // above) and says how many leading components of the key they are. An outer level that
    // reads a whole order gives 0.
    std::function<int(Context&)> link;
    // Inner levels: whether the join holds at most one record (read by its key, not walked).
    bool single = false;
    // Outermost level: whether the record read lies inside the range; the walk ends at the first
    // one that does not.
    std::function<bool(const Context&)> within;
    // Outermost level: whether a record inside the range is part of the view (others are
    // passed over).
    std::function<bool(const Context&)> accept;
};

// Walks a joined view through the table objects of a Context, one joined record at a time, into
// the tables' record buffers. The tables must be open in the Context.
class JoinedView {
public:
    JoinedView(Context& ctx, std::vector<ViewLevel> levels);

    // The next record of the view into the buffers; false at the end, or when a read failed
    // (failed() then says so; the table object has reported it).
    bool next();
    bool failed() const { return failed_; }
    // Starts again from the beginning.
    void rewind();

private:
    bool first(std::size_t level);
    bool advance(std::size_t level);
    bool linked(std::size_t level) const;
    void descend(std::size_t from);

    Context& ctx_;
    std::vector<ViewLevel> levels_;
    std::vector<bool> has_;
    std::vector<store::Values> linkValues_;
    std::vector<int> linkComponents_;
    bool started_ = false;
    bool ended_ = false;
    bool failed_ = false;
};

} // namespace orvalis
