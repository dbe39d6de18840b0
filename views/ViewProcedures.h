#pragma once

namespace orvalis {

// Registers the views' window procedures in the ProcedureCatalog (once, at start-up).
void registerViewProcedures();

} // namespace orvalis
