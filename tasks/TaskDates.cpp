#include "tasks/TaskDates.h"

#include "data/TableObject.h"
#include "tasks/WorkDays.h"

#include <limits>

namespace orvalis {

namespace {

// Day 4 is the first day a date can be; a project start date at or before it counts as none.
constexpr qint32 kFirstValidDay = 4;

qint32 completionOf(qint32 start, qint16 duration) {
    return WorkDays(WorkDaysEndDate, start, duration < 0 ? 0 : duration);
}

// The day after the latest completion date on the highest level below the task's own, read in
// ALT:ByLevelCompletionDate order (project, level, completion date); 0 when no level between 1
// and the task's own has tasks.
qint32 dayAfterLowerLevels(Context& ctx) {
    static_assert(keyBeginsWith(ALT_ByLevelCompletionDate, TasksField::PROJECTID,
                                TasksField::LEVEL, TasksField::COMPLETIONDATE));
    auto& TAS = ctx.TAS;
    auto& ALT = ctx.ALT;
    table::ALT.clear(ctx);
    ALT.PROJECTID = TAS.PROJECTID;
    ALT.LEVEL = TAS.LEVEL;
    // Before every completion date of the task's own level: the last task read backwards from
    // here is the latest of the level below.
    ALT.COMPLETIONDATE = std::numeric_limits<qint32>::min();
    table::ALT.setPosition(ctx, ALT_ByLevelCompletionDate);
    bool read = table::ALT.previous(ctx).ok();
    if (read && ALT.TASKID == TAS.TASKID)
        read = table::ALT.previous(ctx).ok();
    if (read && ALT.PROJECTID == TAS.PROJECTID && ALT.LEVEL != 0)
        return ALT.COMPLETIONDATE + 1;
    return 0;
}

} // namespace

bool ComputeTaskDates(Context& ctx, qint32 today) {
    auto& TAS = ctx.TAS;
    auto& PRO = ctx.PRO;
    bool typed = false;
    if (TAS.LEVEL == 0) {
        typed = true;
        if (TAS.STARTDATE == 0) {
            TAS.STARTDATE = today;
            return typed;
        }
    } else if (TAS.LEVEL == 1) {
        typed = PRO.STARTDATE <= kFirstValidDay;
        TAS.STARTDATE = typed ? today : PRO.STARTDATE;
    } else {
        const store::Snapshot saved = table::ALT.save(ctx);
        const qint32 after = dayAfterLowerLevels(ctx);
        table::ALT.restore(ctx, saved);
        TAS.STARTDATE = after != 0 ? after : PRO.STARTDATE;
    }
    if (TAS.STARTDATE == 0)
        TAS.STARTDATE = PRO.STARTDATE;
    TAS.COMPLETIONDATE = completionOf(TAS.STARTDATE, TAS.DURATION);
    return typed;
}

void RecalcProjectDates(Context& ctx) {
    static_assert(keyBeginsWith(ALT_BYDATE, TasksField::PROJECTID, TasksField::STARTDATE));
    auto& PRO = ctx.PRO;
    auto& ALT = ctx.ALT;
    const store::Snapshot saved = table::ALT.save(ctx);
    table::ALT.clear(ctx);
    ALT.PROJECTID = PRO.PROJECTID;
    table::ALT.setPosition(ctx, ALT_BYDATE);
    if (table::ALT.next(ctx) && ALT.PROJECTID == PRO.PROJECTID) {
        PRO.STARTDATE = ALT.STARTDATE;
        PRO.COMPLETIONDATE = ALT.COMPLETIONDATE;
        while (table::ALT.next(ctx) && ALT.PROJECTID == PRO.PROJECTID)
            if (ALT.COMPLETIONDATE > PRO.COMPLETIONDATE)
                PRO.COMPLETIONDATE = ALT.COMPLETIONDATE;
    }
    table::ALT.restore(ctx, saved);
}

} // namespace orvalis
