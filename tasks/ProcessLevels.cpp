#include "tasks/ProcessLevels.h"

#include "data/ErrorReporter.h"
#include "data/TableObject.h"
#include "tasks/WorkDays.h"

#include <QSet>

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
        qint32 currentStart = startDate;
        qint32 latestCompletion = 0;
        bool visitedAny = false;
        qint16 lastLevel = 0;
        // Writing a task moves it to its new start date within its level; when that is later
        // than where it stood, the walk meets it again further on. The tasks already written
        // are known by their position and passed over.
        QSet<QString> written;

        // The walk takes the project's tasks level by level, each level by start date.
        static_assert(keyBeginsWith(ALT_ByProjectIdLevel, TasksField::PROJECTID, TasksField::LEVEL,
                                    TasksField::STARTDATE));
        table::ALT.clear(ctx);
        ALT.PROJECTID = PRO.PROJECTID;
        table::ALT.setPosition(ctx, ALT_ByProjectIdLevel, 1);
        while (table::ALT.next(ctx)) {
            if (ALT.PROJECTID != PRO.PROJECTID)
                break;
            if (ALT.LEVEL == 0)
                continue;
            const QString position = table::ALT.position(ctx);
            if (written.contains(position))
                continue;

            if (visitedAny && ALT.LEVEL != lastLevel)
                currentStart = latestCompletion + 1;
            const qint32 start = currentStart;
            const int duration = ALT.DURATION < 0 ? 0 : ALT.DURATION;
            const qint32 completion = WorkDays(WorkDaysEndDate, start, duration);
            visitedAny = true;
            lastLevel = ALT.LEVEL;
            if (completion > latestCompletion)
                latestCompletion = completion;
            ++count.visited;

            const bool differs = ALT.STARTDATE != start || ALT.COMPLETIONDATE != completion;
            ALT.STARTDATE = start;
            ALT.COMPLETIONDATE = completion;
            // ALT's relations carry no update rule, so its change is the store's write alone.
            const store::Status saved = table::ALT.tryUpdate(ctx);
            if (!saved) {
                reporter.report(
                    RecordMessage::RecordNotUpdated,
                    MessageFill{.file = QStringLiteral("Process:View"), .errorText = saved.text()});
                break;
            }
            written.insert(position);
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
