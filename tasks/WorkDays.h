#pragma once

#include <QtGlobal>

namespace orvalis {

enum WorkDaysMode { WorkDaysEndDate = 1, WorkDaysWeekendTest = 2 };

// The working-day routine. Working days are Monday to Friday; there is no holiday calendar.
//  mode 1: the day on which `count` working days of work end when the work begins on `day` (`day`
//          itself counts when it is a working day); a count of 0 gives `day` unchanged.
//  mode 2: 1 when `day` is a Saturday or a Sunday, else 0; `count` is ignored.
// Any other mode, or a negative count, is refused with -1 (never a valid day number).
qint32 WorkDays(int mode, qint32 day, int count);

} // namespace orvalis
