#pragma once

#include "data/Dictionary.h"

namespace orvalis {

class BrowseList;

// Highlights the first row of `list` whose `key` value is at or after the values the table's
// buffer holds now (the last row when none is), as a selection list opens on the caller's
// record. The list must be open and reading in `key` order.
void positionAtBuffer(BrowseList& list, Key key);

} // namespace orvalis
