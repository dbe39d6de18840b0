#pragma once

#include "data/Context.h"

namespace orvalis {

// The scheduling rule for the one task in ctx.TAS, as the task form applies it while the task is
// edited: its start date follows from its level, its completion date from the start date and
// its duration in working days.
//
//  level 0: the start date is the user's; a task without one gets `today`, and its completion
//           date is then left as it is;
//  level 1: the project's start date (ctx.PRO) when it has one (a day after day 4), else `today`
//           for the user to change;
//  level 2 and above: the day after the latest completion date on the nearest lower level of
//           the project that has tasks (level 0 does not count), else the project's start date.
//           The task's own stored copy is passed over, so a task raised from the level below
//           does not start after itself. The day after may be a Saturday; the working days then
//           begin on the Monday.
// A start date that is still 0 becomes the project's; the completion date is
// WorkDays(1, start, duration).
//
// Reads the project's other tasks through the alias ALT, which must be open in the context; its
// buffer and position are put back. Returns true when the start date is the user's to type
// (level 0, or level 1 of a project without a start date), false when it is derived.
bool ComputeTaskDates(Context& ctx, qint32 today);

// The dates of the project in ctx.PRO as its tasks give them: the start date of its earliest
// task and the latest completion date of all its tasks. A project without tasks keeps its
// dates. Only the Project buffer changes (the project is not written); ALT must be open in the
// context, and its buffer and position are put back.
void RecalcProjectDates(Context& ctx);

} // namespace orvalis
