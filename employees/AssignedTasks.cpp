#include "employees/AssignedTasks.h"

#include "components/BrowseList.h"
#include "data/TableObject.h"
#include "employees/ListColumns.h"

#include <memory>

namespace orvalis {

// The task of the row being read, fetched once for all the row's columns and forgotten when the
// page has been read, so that a page read again shows the tasks as they are now.
struct AssignedTasks::Join {
    Context& ctx;
    bool known = false;
    qint32 taskId = 0;
    bool found = false;
    TasksRecord task;

    explicit Join(Context& c) : ctx(c) {}

    const TasksRecord* of(qint32 id) {
        if (!known || id != taskId) {
            const store::Snapshot saved = table::Tasks.save(ctx);
            ctx.TAS.TASKID = id;
            found = table::Tasks.fetch(ctx, TAS_BYTASKID).ok();
            if (found)
                task = ctx.TAS;
            table::Tasks.restore(ctx, saved);
            known = true;
            taskId = id;
        }
        return found ? &task : nullptr;
    }
};

AssignedTasks::AssignedTasks(BrowseList& list)
    : list_(list), join_(std::make_shared<Join>(list.ctx())) {
    list.addOrder({ASS_ByEmployeeId, -1, 1,
                   [](const Context& ctx) { return store::Values{qint64(ctx.EMP.EMPLOYEEID)}; }});
    QObject::connect(&list, &BrowseList::listRead, &list, [join = join_] { join->known = false; });
}

void AssignedTasks::addColumn(const QString& header, TasksField field, int width,
                              const QString& picture) {
    BrowseColumn column = listColumn(header, field, width, picture);
    column.field = -1;
    column.editable = false;
    column.compute = [join = join_, field](const Context& ctx) -> store::Value {
        const TasksRecord* task = join->of(ctx.ASS.TASKID);
        if (!task)
            return store::emptyValue(tableDef(TableId::Tasks).fields.at(std::size_t(field)));
        return task->value(int(field));
    };
    list_.addColumn(column);
}

} // namespace orvalis
