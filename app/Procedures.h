#pragma once

namespace orvalis {

// Registers every window procedure the frame can start in the procedure catalog. Each subject
// layer offers a function of its own that registers its procedures; this calls them all, once,
// at start-up.
void registerProcedures();

} // namespace orvalis
