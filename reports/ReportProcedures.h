#pragma once

namespace orvalis {

// Registers the report procedures in the ProcedureCatalog: ProjectSummary, ProjectForDateRange,
// TasksForEmployee and PrintTask.
void registerReportProcedures();

} // namespace orvalis
