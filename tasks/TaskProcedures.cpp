/*
 * Registers four window factories by name with the ProcedureCatalog singleton. Each lambda builds
 * a new procedure on the context it is given, so no window exists until the catalog is asked to
 * make one by name.
 */
#include "tasks/TaskProcedures.h"

#include "components/ProcedureCatalog.h"
#include "tasks/BrowseTasks.h"
#include "tasks/TreeBrowseProjects.h"
#include "tasks/UpdateAssignedTasks.h"
#include "tasks/UpdateTasks.h"

namespace orvalis {

void registerTaskProcedures() {
    ProcedureCatalog& catalog = ProcedureCatalog::instance();
    catalog.add(QStringLiteral("BrowseTasks"),
                [](Context& ctx) { return std::make_unique<BrowseTasks>(ctx); });
    catalog.add(QStringLiteral("UpdateTasks"),
                [](Context& ctx) { return std::make_unique<UpdateTasks>(ctx); });
    catalog.add(QStringLiteral("TreeBrowseProjects"),
                [](Context& ctx) { return std::make_unique<TreeBrowseProjects>(ctx); });
    catalog.add(QStringLiteral("UpdateAssignedTasks"),
                [](Context& ctx) { return std::make_unique<UpdateAssignedTasks>(ctx); });
}

} // namespace orvalis
