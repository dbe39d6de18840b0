/*
 * Fills the procedure catalog with four report procedures. Three are report process windows that
 * differ only in the reading they make, built by one helper template; the date-range report has
 * its own window class. Each entry is a factory, so no window or reading exists until a procedure
 * is started.
 */
#include "reports/ReportProcedures.h"

#include "components/ProcedureCatalog.h"
#include "reporting/EmployeeTasksReading.h"
#include "reporting/ProjectSummaryReading.h"
#include "reporting/TaskListReading.h"
#include "reports/ProjectForDateRange.h"

namespace orvalis {

namespace {

// The lambda captures only the name pointer, so that text must outlive the catalog; the string
// literals passed below do.
template <class Reading> ProcedureCatalog::Factory process(const char* name) {
    return [name](Context& ctx) -> std::unique_ptr<WindowProcedure> {
        return std::make_unique<ReportProcess>(ctx, QString::fromLatin1(name), [](Context& c) {
            return std::make_unique<Reading>(c);
        });
    };
}

} // namespace

void registerReportProcedures() {
    ProcedureCatalog& catalog = ProcedureCatalog::instance();
    catalog.add(QStringLiteral("ProjectSummary"), process<ProjectSummaryReading>("ProjectSummary"));
    catalog.add(QStringLiteral("TasksForEmployee"),
                process<EmployeeTasksReading>("TasksForEmployee"));
    catalog.add(QStringLiteral("PrintTask"), process<TaskListReading>("PrintTask"));
    catalog.add(QStringLiteral("ProjectForDateRange"),
                [](Context& ctx) { return std::make_unique<ProjectForDateRange>(ctx); });
}

} // namespace orvalis
