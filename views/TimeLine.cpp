#include "views/TimeLine.h"

#include "data/Context.h"
#include "data/TableObject.h"
#include "runtime/DayNumber.h"
#include "runtime/Picture.h"

namespace orvalis {

namespace {

// The shades after the first task's salmon, by the counter of the task before (1 to 13).
constexpr std::array<qint32, 11> kShades = {
    0xA3C97C, // green
    0xD2A66F, // steel blue
    0xE69B97, // lavender
    0x88E6D0, // pale green
    0x9DCAE8, // tan
    0x808000, // teal
    0x000080, // maroon
    0xFFFF00, // aqua
    0xFF0000, // blue
    0x800000, // navy
    0xC0C0C0, // silver
};
constexpr qint32 kYellow = 0x00FFFF;

constexpr bool isWeekend(qint32 day) {
    const int dow = weekday(day);
    return dow == 0 || dow == 6;
}

} // namespace

qint32 barColourAfter(int taskCounter) {
    int c = taskCounter;
    if (c > 13)
        c = c % 13 + 1;
    return c >= 1 && c <= int(kShades.size()) ? kShades.at(std::size_t(c - 1)) : kYellow;
}

TimeLineRow timeLineRow(const QString& title, qint32 start, qint32 completion, qint32 firstDay,
                        qint32 barColour) {
    TimeLineRow row;
    row.TASKTITLE = title.left(TimeLineTitleLength);
    for (int n = 1; n <= TimeLineDays; ++n) {
        const qint32 d = firstDay + n - 1;
        TimeLineCell& cell = row.DAYGROUP[std::size_t(n - 1)];
        if (start <= d && d <= completion) {
            if (isWeekend(d)) {
                cell.DAY = QLatin1Char('S');
                cell.NORMALBG = cell.SELECTEDBG = WeekendColour;
            } else {
                cell.NORMALBG = cell.SELECTEDBG = barColour;
            }
        }
    }
    return row;
}

TimeLineMonth::TimeLineMonth(qint32 projectStart, qint32 projectCompletion, qint32 today) {
    const auto start = dateOf(isDate(projectStart) ? projectStart : today);
    startYear_ = start ? start->year : FirstYear;
    startMonth_ = start ? start->month : 1;
    if (const auto completion = dateOf(projectCompletion)) {
        completionYear_ = completion->year;
        completionMonth_ = completion->month;
    }
    show(0);
}

void TimeLineMonth::show(int offset) {
    offset_ = offset;
    const int months = startMonth_ - 1 + offset;
    year_ = startYear_ + months / 12;
    month_ = months % 12 + 1;
    firstDay_ = dayNumber(year_, month_, 1).value_or(NoDate);
    daysInMonth_ = daysInMonth(year_, month_);
}

QString TimeLineMonth::heading() const {
    // The long date's month word with the blank after it, one blank more, then the year.
    static const Picture longDate = *Picture::fromText(QStringLiteral("D4"));
    const QString date = longDate.format(qint64(firstDay_));
    const qsizetype blank = date.indexOf(QLatin1Char(' '));
    return date.left(blank + 1) + QLatin1Char(' ') + QString::number(year_);
}

QString TimeLineMonth::dayHeading(int n) const {
    return n >= 1 && n <= daysInMonth_ ? QString::number(n) : QString();
}

bool TimeLineMonth::canStepForward() const {
    // The shown month and the completion month are compared as whole months, so that a
    // completion date before the start (or none at all) never lets the arrow run on for ever.
    if (year_ * 12 + month_ >= completionYear_ * 12 + completionMonth_)
        return false;
    return year_ < LastYear || month_ < 12;
}

bool TimeLineMonth::stepBack() {
    if (!canStepBack())
        return false;
    show(offset_ - 1);
    return true;
}

bool TimeLineMonth::stepForward() {
    if (!canStepForward())
        return false;
    show(offset_ + 1);
    return true;
}

TimeLineFill readTimeLine(Context& ctx, qint32 projectId, qint32 firstDay,
                          std::vector<TimeLineRow> recycled) {
    auto& TAS = ctx.TAS;
    TimeLineFill fill;
    fill.rows = std::move(recycled);
    fill.rows.clear();
    table::Tasks.clear(ctx);
    TAS.PROJECTID = projectId;
    // From the project's first task whatever its level: every task of the project has a row.
    table::Tasks.setPosition(ctx, TAS_ByProjectIdLevel, 1);
    // A row needs only the title and the dates: the memo and the rest are left unread.
    const store::FieldSet fields =
        store::fieldSet({int(TasksField::PROJECTID), int(TasksField::TITLE),
                         int(TasksField::STARTDATE), int(TasksField::COMPLETIONDATE)});
    qint32 colour = FirstBarColour;
    int counter = 0;
    for (;;) {
        store::Status read = table::Tasks.next(ctx, fields);
        if (!read) {
            if (!read.is(store::ErrorKind::EndOfFile))
                fill.ended = std::move(read);
            break;
        }
        if (TAS.PROJECTID != projectId)
            break;
        ++counter;
        fill.rows.push_back(
            timeLineRow(TAS.TITLE, TAS.STARTDATE, TAS.COMPLETIONDATE, firstDay, colour));
        colour = barColourAfter(counter);
    }
    return fill;
}

} // namespace orvalis
