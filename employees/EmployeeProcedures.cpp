/*
 * Registers seven employee procedures in the procedure catalog by name. Each factory builds its
 * procedure on the Context it is given. BrowseEmployee's Phones and Tasks buttons find their
 * procedures by these same strings, so the two must stay equal, and registration must happen
 * before those buttons are used.
 */
#include "employees/EmployeeProcedures.h"

#include "components/ProcedureCatalog.h"
#include "employees/BrowseEmployee.h"
#include "employees/BrowseEmployeePhones.h"
#include "employees/BrowseEmployeeTasks.h"
#include "employees/SelectEmployee.h"
#include "employees/SelectState.h"
#include "employees/UpdateEmployee.h"
#include "employees/UpdateEmployeePhones.h"

namespace orvalis {

void registerEmployeeProcedures() {
    ProcedureCatalog& catalog = ProcedureCatalog::instance();
    catalog.add(QStringLiteral("BrowseEmployee"),
                [](Context& ctx) { return std::make_unique<BrowseEmployee>(ctx); });
    catalog.add(QStringLiteral("SelectEmployee"),
                [](Context& ctx) { return std::make_unique<SelectEmployee>(ctx); });
    catalog.add(QStringLiteral("BrowseEmployeeTasks"),
                [](Context& ctx) { return std::make_unique<BrowseEmployeeTasks>(ctx); });
    catalog.add(QStringLiteral("SelectState"),
                [](Context& ctx) { return std::make_unique<SelectState>(ctx); });
    catalog.add(QStringLiteral("UpdateEmployee"),
                [](Context& ctx) { return std::make_unique<UpdateEmployee>(ctx); });
    catalog.add(QStringLiteral("BrowseEmployeePhones"),
                [](Context& ctx) { return std::make_unique<BrowseEmployeePhones>(ctx); });
    catalog.add(QStringLiteral("UpdateEmployeePhones"),
                [](Context& ctx) { return std::make_unique<UpdateEmployeePhones>(ctx); });
}

} // namespace orvalis
