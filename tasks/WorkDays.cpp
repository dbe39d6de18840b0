#include "tasks/WorkDays.h"

namespace orvalis {
namespace {

// 0 Sunday ... 6 Saturday, also for day numbers before day 0.
int weekdayOf(qint64 day) {
    return int(((day % 7) + 7) % 7);
}

} // namespace

qint32 WorkDays(int mode, qint32 day, int count) {
    if (mode == WorkDaysWeekendTest) {
        const int weekday = weekdayOf(day);
        return (weekday == 0 || weekday == 6) ? 1 : 0;
    }
    if (mode != WorkDaysEndDate || count < 0)
        return -1;
    if (count == 0)
        return day;
    // Computed rather than walked day by day, so a long task costs no more than a short one; the
    // result is the same as counting working days one at a time from `day`.
    qint64 first = day;
    if (weekdayOf(first) == 6)
        first += 2;
    else if (weekdayOf(first) == 0)
        first += 1;
    const qint64 more = count - 1; // working days after the first one
    qint64 end = first + (more / 5) * 7;
    const int rest = int(more % 5);
    end += rest;
    if (weekdayOf(first) + rest > 5)
        end += 2; // the remainder runs over a weekend
    return qint32(end);
}

} // namespace orvalis
