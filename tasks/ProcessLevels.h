#pragma once

#include "data/Context.h"
#include "store/Result.h"

namespace orvalis {

// The level pass: recalculates the start and completion dates of every task of the project in
// ctx.PRO whose level is not 0, level by level, and writes each back through the alias ALT.
//
// The tasks are visited in ALT:ByProjectIdLevel order (lowest level first). The lowest non-zero
// level starts on `startDate` (the caller passes PRO.STARTDATE); each higher level that has tasks
// starts on the calendar day after the latest completion date of the levels before it. A
// completion date is WorkDays(1, start, duration); a negative duration, which no form lets
// through, counts as 0 rather than giving an impossible date. Level-0 tasks and other projects'
// tasks are neither changed nor counted.
//
// Runs without a window, in the caller's context: it uses ctx.PRO (unchanged) and the ALT buffer
// and position (left on the last task visited). Each task is written as a change of its own. A
// failed write shows "Record was not updated" with "Process:View" as the file and stops the pass;
// tasks written before keep their new dates unless the caller's transaction takes them back
// (WriteWithLevelPass does).
//
// Like every procedure it takes glo.Request and clears glo.Request and glo.Response; it leaves
// RequestCompleted in glo.Response when it processed at least one task, RequestCancelled when
// none.
struct LevelPassCount {
    int visited = 0;       // tasks read and written back (each exactly once)
    int changed = 0;       // of those, the ones whose dates were not already right
    store::Status stopped; // the write that stopped the pass, when one did
};
LevelPassCount ProcessLevels(Context& ctx, qint32 startDate);

} // namespace orvalis
