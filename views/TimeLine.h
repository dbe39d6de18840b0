#pragma once

#include "store/Result.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

namespace orvalis {

class Context;

// What the time line of a project shows for one month, worked out without any window: which
// month, its headings, whether the arrows may step, and for every task one row of 31 day cells.
// The window (ViewTimeLine) only puts these on the screen.

inline constexpr int TimeLineDays = 31;
// Colour values are 0x00BBGGRR.
inline constexpr qint32 TimeLineBackground = 0xEDDACD; // the list's own background
inline constexpr qint32 FirstBarColour = 0x899CF5;     // salmon: the first task's bar
inline constexpr qint32 WeekendColour = 0;             // black: a weekend day inside a bar
inline constexpr int TimeLineTitleLength = 25;

// One day cell: its letter and its four colours.
struct TimeLineCell {
    QChar DAY = QLatin1Char(' '); // "S" on a weekend day inside the bar, else blank
    qint32 NORMALFG = 0;
    qint32 NORMALBG = TimeLineBackground;
    qint32 SELECTEDFG = 0;
    qint32 SELECTEDBG = TimeLineBackground;
    friend bool operator==(const TimeLineCell&, const TimeLineCell&) = default;
};

// One task's row: its title (first line of the title column; the second line is always blank,
// so every row is two lines high) and its day cells, cell n - 1 being day n of the columns.
struct TimeLineRow {
    QString TASKTITLE;
    std::array<TimeLineCell, TimeLineDays> DAYGROUP;
};

// The bar colour of the task after the one counted `taskCounter`-th: the tasks run through
// thirteen shades after the first task's salmon, the thirteenth and fourteenth both yellow.
qint32 barColourAfter(int taskCounter);

// The row of a task running from `start` to `completion` (day numbers, both days included) in
// the 31 days from `firstDay`, its bar in `barColour`. Days past the month's end are computed
// like the others: they are the first days of the next month.
TimeLineRow timeLineRow(const QString& title, qint32 start, qint32 completion, qint32 firstDay,
                        qint32 barColour);

// The month a project's time line shows and the months it may step to: from the month of the
// project's start date to the month of its completion date.
class TimeLineMonth {
public:
    // A project without a start date is shown from the month of `today`; one without a
    // completion date cannot step forward.
    TimeLineMonth(qint32 projectStart, qint32 projectCompletion, qint32 today);

    // Months from the start month to the shown month.
    int offset() const { return offset_; }
    // Day 1 of the shown month, its month (1 to 12) and year.
    qint32 firstDay() const { return firstDay_; }
    int month() const { return month_; }
    int year() const { return year_; }

    // The day of the n-th day column (n from 1 to 31), which lies in the next month for the
    // columns past the month's end.
    qint32 day(int n) const { return firstDay_ + n - 1; }
    // The month's name, two blanks and the year ("March  2003").
    QString heading() const;
    // The heading of day column n: the number n while the day lies in the shown month, else
    // blank.
    QString dayHeading(int n) const;

    bool canStepBack() const { return offset_ > 0; }
    // Before the completion month only, and never past the last month that has dates.
    bool canStepForward() const;
    // Each returns false, and changes nothing, when the step is not allowed.
    bool stepBack();
    bool stepForward();

private:
    void show(int offset);

    int startYear_ = 0;
    int startMonth_ = 0;
    int completionYear_ = 0; // 0: the project has no completion date
    int completionMonth_ = 0;
    int offset_ = 0;
    qint32 firstDay_ = 0;
    int month_ = 0;
    int year_ = 0;
    int daysInMonth_ = 0;
};

// The rows of one project's tasks in ByProjectIdLevel order (level, then start date) for the 31
// days from `firstDay`, read through the Tasks table object in `ctx` (which must be open there),
// and how the reading ended: ok at the end of the project's tasks, otherwise the read error that
// cut it short (the rows read before are kept). `recycled` lends its storage to the rows (its
// rows are dropped): a window passes the rows it showed, so that a step to another month fills
// the same memory again instead of taking more for every step.
struct TimeLineFill {
    std::vector<TimeLineRow> rows;
    store::Status ended;
};
TimeLineFill readTimeLine(Context& ctx, qint32 projectId, qint32 firstDay,
                          std::vector<TimeLineRow> recycled = {});

} // namespace orvalis
