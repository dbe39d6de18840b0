#pragma once

#include "components/WindowProcedure.h"
#include "views/TimeLine.h"

#include <optional>

namespace orvalis {

class TimeLineGrid;
class TimeLineModel;

// The time line of one project: its tasks against the days of one month, each task's days as a
// coloured bar, weekend days inside a bar blacked out with an "S". The arrows step the month
// between the project's start month and its completion month.
//
// The caller puts the project into the Project record buffer; the window reads its number and
// dates from there when it opens and changes no table. It reads the tasks through the Tasks
// table object of the caller's Context, so it may run while the caller waits; several time lines,
// each called from its own window, may be open at once.
class ViewTimeLine : public WindowProcedure {
    Q_OBJECT
public:
    explicit ViewTimeLine(Context& ctx);

    const TimeLineMonth& month() const { return *month_; }
    TimeLineModel* model() const { return model_; }
    TimeLineGrid* grid() const { return grid_; }

protected:
    void buildWindow() override;
    void opened() override;
    void takeAccepted(int control) override;
    bool takeEvent(QEvent* event) override;

private:
    QWidget* makeGrid(QWidget* parent);
    void fill();
    void enableArrows();
    // Shows the next or previous month when the arrow allows it; an arrow pressed keeps the
    // focus (a keyboard shortcut leaves it where it is).
    void step(bool forward, bool byArrow);

    qint32 projectId_ = 0;
    std::optional<TimeLineMonth> month_;
    TimeLineModel* model_ = nullptr;
    TimeLineGrid* grid_ = nullptr;
    int list_ = 0;
    int close_ = 0;
    int back_ = 0;
    int up_ = 0;
};

} // namespace orvalis
