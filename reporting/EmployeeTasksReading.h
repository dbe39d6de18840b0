#pragma once

#include "reporting/ReportReading.h"

namespace orvalis {

// Tasks for employees: every employee in name order (last name, first name, middle initial)
// with each task the employee is assigned to; an employee without tasks prints one empty
// detail. A new last name prints the employee's header.
class EmployeeTasksReading : public ReportReading {
public:
    explicit EmployeeTasksReading(Context& ctx);

    QString name() const override { return QStringLiteral("TasksForEmployee"); }
    QString userString() const override { return QStringLiteral("Employee tasks report..."); }
    const ReportLayout& layout() const override { return layout_; }
    QStringList columns() const override;
    int percent() const override;
    void setVariables(ReportRenderer& renderer) const override;

protected:
    std::vector<TableId> tables() const override;
    std::vector<std::vector<ViewLevel>> views() override;
    ReportRow row() override;

private:
    ReportLayout layout_;
};

} // namespace orvalis
