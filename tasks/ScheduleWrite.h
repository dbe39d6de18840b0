#pragma once

#include "data/Context.h"
#include "store/Result.h"

#include <functional>

namespace orvalis {

// A task write that moves the project's schedule: `write` (a save or a delete of a task through
// the relation objects, which report their own failures) and then the level pass over the project
// in ctx.PRO from PRO:STARTDATE, in one transaction of the register. Another copy of the program
// sees the old schedule or the new one, never half of it, and a crash part-way leaves the old
// dates whole.
//
// When the write fails nothing is changed and its failure is returned. When the pass is stopped
// by a task it cannot write ("Record was not updated"), the write is taken back as well, the user
// is told that nothing was changed (`what` names the write: "saved", "deleted"), and the pass's
// failure is returned. A transaction that cannot begin is fatal ("Transaction cancelled").
store::Status WriteWithLevelPass(Context& ctx, const QString& what,
                                 const std::function<store::Status()>& write);

} // namespace orvalis
