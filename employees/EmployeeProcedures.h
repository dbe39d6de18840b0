#pragma once

namespace orvalis {

// Registers the employee, phone, state and employee selection windows in the procedure catalog.
void registerEmployeeProcedures();

} // namespace orvalis
