#include "app/Procedures.h"

#include "app/InformationWindow.h"
#include "components/ProcedureCatalog.h"

namespace orvalis {

void registerProcedures() {
    ProcedureCatalog& catalog = ProcedureCatalog::instance();
    catalog.add(QStringLiteral("AboutOrvalis"),
                [](Context& ctx) { return std::make_unique<AboutOrvalis>(ctx); });
}

} // namespace orvalis
