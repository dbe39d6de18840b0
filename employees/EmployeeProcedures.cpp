#include "employees/EmployeeProcedures.h"

#include "components/ProcedureCatalog.h"
#include "employees/SelectState.h"

namespace orvalis {

void registerEmployeeProcedures() {
    ProcedureCatalog& catalog = ProcedureCatalog::instance();
    catalog.add(QStringLiteral("SelectState"),
                [](Context& ctx) { return std::make_unique<SelectState>(ctx); });
}

} // namespace orvalis
