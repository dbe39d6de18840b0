/*
 * Fills the process-wide procedure catalog with the window procedures the frame can start, pairing
 * each name with a factory that builds a new procedure on the Context it is handed.
 */
#include "app/Procedures.h"

#include "app/InformationWindow.h"
#include "components/ProcedureCatalog.h"
#include "projects/BrowseProject.h"
#include "projects/StatusLists.h"
#include "projects/UpdateProject.h"
#include "views/Calendar.h"

namespace orvalis {

void registerProcedures() {
    // The catalog is one shared instance, so Main's procedure items see these entries.
    ProcedureCatalog& catalog = ProcedureCatalog::instance();
    catalog.add(QStringLiteral("AboutOrvalis"),
                [](Context& ctx) { return std::make_unique<AboutOrvalis>(ctx); });
    catalog.add(QStringLiteral("BrowseProject"),
                [](Context& ctx) { return std::make_unique<BrowseProject>(ctx); });
    catalog.add(QStringLiteral("BrowseStatus"),
                [](Context& ctx) { return std::make_unique<BrowseStatus>(ctx); });
    catalog.add(QStringLiteral("SelectStatus"),
                [](Context& ctx) { return std::make_unique<SelectStatus>(ctx); });
    // The date picker is keyed by the constant kDatePickerName, not a literal, so a lookup must
    // use that constant.
    catalog.add(kDatePickerName, [](Context& ctx) { return std::make_unique<Calendar>(ctx); });
    catalog.add(QStringLiteral("UpdateProject"),
                [](Context& ctx) { return std::make_unique<UpdateProject>(ctx); });
}

} // namespace orvalis
