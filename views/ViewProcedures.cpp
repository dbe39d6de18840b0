/*
 * Adds a catalog entry named "ViewTimeLine" that makes a new time-line window for each context.
 */
#include "views/ViewProcedures.h"

#include "components/ProcedureCatalog.h"
#include "views/ViewTimeLine.h"

namespace orvalis {

void registerViewProcedures() {
    ProcedureCatalog::instance().add(QStringLiteral("ViewTimeLine"), [](Context& ctx) {
        return std::make_unique<ViewTimeLine>(ctx);
    });
}

} // namespace orvalis
