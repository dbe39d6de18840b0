#pragma once

namespace orvalis {

// Makes the task windows known to the program by name: "BrowseTasks" (which the project
// browse's " Tasks" button opens), "UpdateTasks", the resource
// tree "TreeBrowseProjects" (Browse > Resources) and "UpdateAssignedTasks".
void registerTaskProcedures();

} // namespace orvalis
