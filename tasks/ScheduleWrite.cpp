/*
 * Runs the caller's task write and then the level pass inside one register transaction on Tasks.
 * The pass runs with the request globals set aside. The transaction commits only when pass.stopped
 * tests true; otherwise it is rolled back.
 */
#include "tasks/ScheduleWrite.h"

#include "data/RegisterTransaction.h"
#include "runtime/MessageService.h"
#include "tasks/ProcessLevels.h"

namespace orvalis {

store::Status WriteWithLevelPass(Context& ctx, const QString& what,
                                 const std::function<store::Status()>& write) {
    RegisterTransaction transaction(ctx, table::Tasks);
    if (!transaction.ok())
        return store::Status(store::ErrorKind::Failed,
                             QStringLiteral("the transaction could not be begun"));
    if (store::Status written = write(); !written)
        return written;
    // The pass is a procedure of its own: it takes the request globals, which the caller may
    // still be using.
    const Globals glo = ctx.glo;
    // With Request cleared, the pass sees no request of the caller's.
    ctx.glo.Request = NoRequest;
    const LevelPassCount pass = ProcessLevels(ctx, ctx.PRO.STARTDATE);
    // The caller's globals come back before either outcome, so the rollback, the message and the
    // commit all run with the caller's request restored.
    ctx.glo = glo;
    if (!pass.stopped) {
        transaction.rollback();
        showMessage(QStringLiteral("The start dates of the project's tasks could not be "
                                   "recalculated, so the task was not %1.\n"
                                   "The task and the project's schedule are as they were.")
                        .arg(what),
                    QStringLiteral("Task not %1").arg(what), MessageIcon::Warning, ButtonOk,
                    ButtonOk);
        return pass.stopped;
    }
    return transaction.commit();
}

} // namespace orvalis
