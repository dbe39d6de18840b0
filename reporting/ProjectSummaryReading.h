#pragma once

#include "reporting/ReportReading.h"

namespace orvalis {

// The project summary: every project in title order with its tasks by level and, under each
// task, its assigned employees by employee number. Each record of the view (projects, their
// tasks, the tasks' assignments and the assigned employees, every join outer) is one detail
// line; project title, task title and task number break into the project, task and resource
// headers. Per record: the employee's full name, and the project's leader looked up with the
// Employee buffer put back afterwards; a leader that names no employee prints "Not found...".
class ProjectSummaryReading : public ReportReading {
public:
    explicit ProjectSummaryReading(Context& ctx);

    QString name() const override { return QStringLiteral("ProjectSummary"); }
    QString userString() const override { return QStringLiteral("Project summary report..."); }
    const ReportLayout& layout() const override { return layout_; }
    QStringList columns() const override;
    int percent() const override;

protected:
    explicit ProjectSummaryReading(Context& ctx, ReportLayout layout);
    std::vector<TableId> tables() const override;
    std::vector<std::vector<ViewLevel>> views() override;
    ReportRow row() override;
    void started() override;
    // The view's outermost level: the projects to print, in their order.
    virtual std::vector<ViewLevel> projects() const;
    // The view under a project: its tasks, their assignments, the assigned employees.
    static std::vector<ViewLevel> underProject(std::vector<ViewLevel> outer);

    ReportLayout layout_;

private:
    QString leaderName();

    qint32 leaderId_ = 0;
    QString leader_;
    bool leaderKnown_ = false;
};

// The project summary of the projects whose start date lies in a range (both ends included), in
// start date order. A range starting at 0 also takes the projects without a start date, first.
class ProjectDateRangeReading : public ProjectSummaryReading {
public:
    explicit ProjectDateRangeReading(Context& ctx);

    QString name() const override { return QStringLiteral("ProjectForDateRange"); }
    QString userString() const override { return QStringLiteral("Project date range report..."); }
    int percent() const override;
    void setVariables(ReportRenderer& renderer) const override;

    // The range printed by the next run (GLO:PRINTSTARTDATE, GLO:PRINTENDDATE).
    void setRange(qint32 from, qint32 to) {
        from_ = from;
        to_ = to;
    }
    qint32 from() const { return from_; }
    qint32 to() const { return to_; }

    // The range offered at first: the start date of the first task and of the last task in
    // task-date order (project number, then start date). Today for both when there is no task.
    // The Tasks table must be open in the context.
    static std::pair<qint32, qint32> defaultRange(Context& ctx);

protected:
    std::vector<TableId> tables() const override;
    std::vector<std::vector<ViewLevel>> views() override;

private:
    qint32 from_ = 0;
    qint32 to_ = 0;
};

} // namespace orvalis
