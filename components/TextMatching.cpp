/*
 * The one set of matching options, made on first use.
 */
#include "components/TextMatching.h"

namespace orvalis {

TextMatching& textMatching() {
    static TextMatching options;
    return options;
}

} // namespace orvalis
