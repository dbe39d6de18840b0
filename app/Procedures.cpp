#include "app/Procedures.h"

#include "app/InformationWindow.h"
#include "components/ProcedureCatalog.h"
#include "projects/UpdateProject.h"

namespace orvalis {

void registerProcedures() {
    ProcedureCatalog& catalog = ProcedureCatalog::instance();
    catalog.add(QStringLiteral("AboutOrvalis"),
                [](Context& ctx) { return std::make_unique<AboutOrvalis>(ctx); });
    catalog.add(QStringLiteral("UpdateProject"),
                [](Context& ctx) { return std::make_unique<UpdateProject>(ctx); });
}

} // namespace orvalis
