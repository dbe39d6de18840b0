#include "tasks/ProcessLevels.h"

#include "data/ErrorReporter.h"
#include "data/TableObject.h"
#include "tasks/WorkDays.h"

#include <deque>

namespace orvalis {

LevelPassCount ProcessLevels(Context& ctx, qint32 startDate) {
    ErrorReporter& reporter = ErrorReporter::instance();
    const QString callerName = reporter.procedureName();
    reporter.setProcedureName(QStringLiteral("ProcessLevels"));
    ctx.glo.Request = NoRequest;
    ctx.glo.Response = 0;

    auto& PRO = ctx.PRO;
    auto& ALT = ctx.ALT;
    LevelPassCount count;

    if (table::ALT.open(ctx)) {
        // Writing a task moves it within the order the pass reads (its start date is a key
        // component), so the project's chain is read whole first and then written, task by task
        // in the order read: every task is visited once, and the walk never meets a task again.
        struct Visit {
            QString position; // when the walk's read may not stay current
            qint16 level;
            qint16 duration;
            store::HeldRecord read; // the task as the walk read it, when that read stays current
        };
        std::deque<Visit> chain; // grows without moving what it holds
        // Inside the caller's transaction the register's write lock is held from before the
        // walk, so no other station can change a task between the walk and its write: the task
        // as the walk read it is the task as stored, and need not be read a second time.
        const bool readStaysCurrent = ctx.reg().database().transactionDepth() > 0;

        // The walk takes the project's tasks level by level, each level by start date.
        static_assert(keyBeginsWith(ALT_ByProjectIdLevel, TasksField::PROJECTID, TasksField::LEVEL,
                                    TasksField::STARTDATE));
        table::ALT.clear(ctx);
        ALT.PROJECTID = PRO.PROJECTID;
        table::ALT.setPosition(ctx, ALT_ByProjectIdLevel, 1);
        while (table::ALT.next(ctx)) {
            if (ALT.PROJECTID != PRO.PROJECTID)
                break;
            if (ALT.LEVEL != 0)
                chain.push_back({readStaysCurrent ? QString() : table::ALT.position(ctx), ALT.LEVEL,
                                 ALT.DURATION,
                                 readStaysCurrent ? table::ALT.hold(ctx) : store::HeldRecord{}});
        }

        qint32 currentStart = startDate;
        qint32 latestCompletion = 0;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            Visit& task = chain[i];
            if (i > 0 && task.level != chain[i - 1].level)
                currentStart = latestCompletion + 1;
            const qint32 start = currentStart;
            const qint32 completion =
                WorkDays(WorkDaysEndDate, start, task.duration < 0 ? 0 : task.duration);
            if (completion > latestCompletion)
                latestCompletion = completion;
            ++count.visited;

            // Read again by its position (unless the walk's read is still current), so the
            // write is checked against the task as it is stored now; ALT's relations carry no
            // update rule, so its change is the store's write alone.
            store::Status saved;
            if (readStaysCurrent)
                table::ALT.takeBack(ctx, std::move(task.read)); // each task is written once
            else
                saved = table::ALT.fetchAt(ctx, task.position);
            bool differs = false;
            if (saved) {
                differs = ALT.STARTDATE != start || ALT.COMPLETIONDATE != completion;
                ALT.STARTDATE = start;
                ALT.COMPLETIONDATE = completion;
                saved = table::ALT.tryUpdate(ctx);
            }
            if (!saved) {
                reporter.report(
                    RecordMessage::RecordNotUpdated,
                    MessageFill{.file = QStringLiteral("Process:View"), .errorText = saved.text()});
                count.stopped = saved;
                break;
            }
            if (differs)
                ++count.changed;
        }
        table::ALT.close(ctx);
    }

    ctx.glo.Response = count.visited > 0 ? RequestCompleted : RequestCancelled;
    reporter.setProcedureName(callerName);
    return count;
}

} // namespace orvalis
