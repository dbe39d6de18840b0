#pragma once

namespace orvalis {

// How the program matches typed text against list entries (locators, searches): set once at
// start-up and read by every list.
struct TextMatching {
    bool ignoreCase = true;
    bool wholeWordsOnly = false;
};

// The program's one set of matching options.
TextMatching& textMatching();

} // namespace orvalis
