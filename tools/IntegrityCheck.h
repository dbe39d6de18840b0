#pragma once

#include "data/Context.h"
#include "store/Result.h"

#include <QStringList>

namespace orvalis::tools {

// Looks for records that point nowhere or numbers given twice: assignments of tasks or employees
// that do not exist, tasks of projects that do not exist, phone numbers of employees that do not
// exist, and project, task and employee numbers held by more than one record. One line per
// problem found; an empty list when there is none. The tables must be open in the context.
store::Result<QStringList> checkRegister(Context& ctx);

} // namespace orvalis::tools
