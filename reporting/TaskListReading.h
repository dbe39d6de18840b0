#pragma once

#include "reporting/ReportReading.h"

namespace orvalis {

// The task list: the task whose number is in the Tasks buffer when the reading is made, with its
// description and its assigned employees by employee number, numbered from 1. A number that no
// task has gives no row.
class TaskListReading : public ReportReading {
public:
    explicit TaskListReading(Context& ctx);

    QString name() const override { return QStringLiteral("PrintTask"); }
    QString userString() const override { return QStringLiteral("Project task report..."); }
    const ReportLayout& layout() const override { return layout_; }
    QStringList columns() const override;
    int percent() const override;

protected:
    std::vector<TableId> tables() const override;
    std::vector<std::vector<ViewLevel>> views() override;
    ReportRow row() override;

private:
    ReportLayout layout_;
    qint32 taskId_;
};

} // namespace orvalis
