#include "views/Calendar.h"

#include "components/DialogUnits.h"
#include "components/DrawnIcon.h"
#include "components/WindowDeclaration.h"
#include "data/Context.h"
#include "runtime/DayNumber.h"
#include "runtime/Picture.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace orvalis {

namespace {

// The day grid, in dialog units: a cell's click area is 12 by 10 from its origin, the cells lie
// 14 apart across and 11 down, and the ring is 12 by 12, 2 up and left of the origin.
constexpr int kCellPitchX = 14;
constexpr int kCellPitchY = 11;
constexpr int kCellClickWidth = 11;
constexpr int kCellClickHeight = 9;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 8;
constexpr int kRingOffset = 2;
constexpr int kRingSize = 12;

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// ---- icons ----

// Each icon draws itself on a 32 x 32 canvas; the engine scales it to the size asked for.
using Draw = std::function<void(QPainter&)>;

const QColor kYearInk(0x2b, 0x55, 0x97);
const QColor kMonthInk(0x1f, 0x7a, 0x8c);
const QColor kWeekInk(0x3c, 0x8d, 0x3a);
const QColor kDayInk(0xc7, 0x7c, 0x12);
const QColor kAcceptInk(0x2e, 0x8b, 0x3e);
const QColor kCancelInk(0xc6, 0x33, 0x2b);
const QColor kOutline(0x4a, 0x4f, 0x57);

// A filled arrow head pointing left (dir -1) or right (dir 1), its tip at x.
void head(QPainter& p, double x, int dir, double halfHeight, const QColor& ink) {
    const double w = halfHeight * 1.15;
    const QPolygonF shape(
        {{x, 16}, {x - dir * w, 16 - halfHeight}, {x - dir * w, 16 + halfHeight}});
    p.setPen(QPen(ink.darker(140), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    p.drawPolygon(shape);
}

void stop(QPainter& p, double left, const QColor& ink) {
    p.setPen(QPen(ink.darker(140), 1.2));
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(left, 7, 4, 18), 1, 1);
}

// The steps grow with their span: a day is one head, a week a head against a bar, a month two
// heads, a year two heads against a bar; each span has its own colour.
void stepIcon(QPainter& p, int dir, int heads, bool withBar, const QColor& ink) {
    const double half = 8.5;
    const double width = half * 1.15;
    const double gap = 3.5;
    const double barWidth = 4;
    const double total = heads * width + (withBar ? gap + barWidth : 0);
    // From the tip on the pointing side back towards the bar.
    double x = 16 + dir * total / 2;
    for (int i = 0; i < heads; ++i) {
        head(p, x, dir, half, ink);
        x -= dir * width;
    }
    if (withBar)
        stop(p, dir > 0 ? x - gap - barWidth : x + gap, ink);
}

void checkMark(QPainter& p) {
    const QPolygonF tick({{6, 17}, {13, 24}, {26, 8}});
    p.setPen(QPen(kAcceptInk.darker(120), 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(tick);
    p.setPen(QPen(kAcceptInk.lighter(130), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(tick);
}

void smallCross(QPainter& p) {
    for (const auto& [ink, width] :
         {std::pair{kCancelInk.darker(125), 5.5}, std::pair{kCancelInk.lighter(125), 2.6}}) {
        p.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(22, 22));
        p.drawLine(QPointF(22, 10), QPointF(10, 22));
    }
}

// A leaf of a wall calendar with one day ringed.
void todayLeaf(QPainter& p) {
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(0xfb, 0xfb, 0xf7));
    p.drawRoundedRect(QRectF(4, 5, 24, 23), 2.5, 2.5);
    QPainterPath band;
    band.addRoundedRect(QRectF(4, 5, 24, 7), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kCancelInk);
    p.drawPath(band);
    p.drawRect(QRectF(4, 9, 24, 3));
    p.setBrush(kOutline);
    p.drawRoundedRect(QRectF(9, 2.5, 2.5, 5), 1, 1);
    p.drawRoundedRect(QRectF(20.5, 2.5, 2.5, 5), 1, 1);
    p.setBrush(QColor(0xa0, 0xa6, 0xb0));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(7.5 + col * 5, 14.5 + row * 4.3, 2.4, 2.4));
    p.setPen(QPen(kYearInk, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(18.7, 19.6), 4.2, 3.6);
}

QIcon calendarIcon(const QString& name) {
    static const std::map<QString, Draw> icons = {
        {"CHECK.ICO", checkMark},
        {"XSMALL.ICO", smallCross},
        {"YRMINUS.ICO", [](QPainter& p) { stepIcon(p, -1, 2, true, kYearInk); }},
        {"YRPLUS.ICO", [](QPainter& p) { stepIcon(p, 1, 2, true, kYearInk); }},
        {"MOMINUS.ICO", [](QPainter& p) { stepIcon(p, -1, 2, false, kMonthInk); }},
        {"MOPLUS.ICO", [](QPainter& p) { stepIcon(p, 1, 2, false, kMonthInk); }},
        {"WKMINUS.ICO", [](QPainter& p) { stepIcon(p, -1, 1, true, kWeekInk); }},
        {"WKPLUS.ICO", [](QPainter& p) { stepIcon(p, 1, 1, true, kWeekInk); }},
        {"DYMINUS.ICO", [](QPainter& p) { stepIcon(p, -1, 1, false, kDayInk); }},
        {"DYPLUS.ICO", [](QPainter& p) { stepIcon(p, 1, 1, false, kDayInk); }},
        {"TODAY.ICO", todayLeaf},
    };
    const auto it = icons.find(name.toUpper());
    return it == icons.end() ? QIcon() : drawnIcon(it->second);
}

// The ring laid under the selected cell: a disc that sets the cell's inverted text off from the
// grid, whatever colours the style gives the text.
class Ring : public QWidget {
public:
    explicit Ring(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void setFill(const QColor& fill) {
        fill_ = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(fill_.darker(150), 1.2));
        p.setBrush(fill_);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QColor fill_ = QColor(0x2b, 0x55, 0x97);
};

// The picker's buttons: use label, picture and tip, in the order they are made.
struct PickerButton {
    const char* useLabel;
    const char* icon;
    const char* tip;
};
const PickerButton kButtons[] = {
    {"?OKBUTTON", "Check.ico", "Accept date."},
    {"?CANCEL", "XSMALL.ICO", "Exit without date."},
    {"?PREVIOUSYEAR", "YRMINUS.ICO", "Previous year."},
    {"?NEXTYEAR", "YRPLUS.ICO", "Next year."},
    {"?PREVIOUSMONTH", "MOMINUS.ICO", "Previous month."},
    {"?NEXTMONTH", "MOPLUS.ICO", "Next month."},
    {"?PREVIOUSWEEK", "WKMINUS.ICO", "Previous week."},
    {"?NEXTWEEK", "WKPLUS.ICO", "Next week."},
    {"?PREVIOUSDAY", "DYMINUS.ICO", "Previous Day."},
    {"?NEXTDAY", "DYPLUS.ICO", "Next day."},
    {"?TODAYBUTTON", "TODAY.ICO", "Today's date."},
};

QString cellLabel(int cell, int cells) {
    return cell == 1       ? QStringLiteral("?FIRSTDAY")
           : cell == cells ? QStringLiteral("?LASTDAY")
                           : QStringLiteral("?DV:LOCDAY_%1").arg(cell);
}

QWidget* sunkenPanel(QWidget* parent, QFrame::Shape shape) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(shape | QFrame::Sunken);
    return panel;
}

} // namespace

Calendar::Calendar(Context& ctx, QString caption, qint32& date) : Calendar(ctx) {
    setTarget(std::move(caption), date);
}

Calendar::Calendar(Context& ctx) : DatePicker(ctx, QStringLiteral("Calendar"), CategoryLookup) {
    // The caller's field counts as edited from here on, even when the user cancels. Taken now:
    // once the call starts, the caller's window is disabled and its focus is gone.
    if (QWidget* current = QApplication::focusWidget())
        current->setProperty("touched", true);

    // Every control is placed by the picker itself on its grid of dialog units (buildWindow).
    WindowDeclaration d;
    d.font = QStringLiteral("MS Sans Serif");
    for (const PickerButton& b : kButtons)
        d.controls.push_back({.useLabel = QString::fromLatin1(b.useLabel),
                              .kind = ControlKind::Button,
                              .flags = SelfPlaced,
                              .tip = QString::fromLatin1(b.tip)});
    const char* const headings[][2] = {{"?SU", "Su"}, {"?MO", "Mo"}, {"?TU", "Tu"}, {"?WE", "We"},
                                       {"?TH", "Th"}, {"?FR", "Fr"}, {"?SA", "Sa"}};
    for (const auto& heading : headings)
        d.controls.push_back({.useLabel = QString::fromLatin1(heading[0]),
                              .kind = ControlKind::String,
                              .text = QString::fromLatin1(heading[1]),
                              .flags = SelfPlaced});
    // The strip the headings lie on.
    d.controls.push_back({.useLabel = "?OFFSET", .kind = ControlKind::Region, .flags = SelfPlaced});
    for (int cell = 1; cell <= kCells; ++cell)
        d.controls.push_back({.useLabel = cellLabel(cell, kCells),
                              .kind = ControlKind::String,
                              .flags = SelfPlaced});
    // clang-format off
    const ControlDeclaration rest[] = {
        {.useLabel = "?PANEL4", .kind = ControlKind::Panel, .flags = SelfPlaced,
         .make = [](QWidget* parent) { return sunkenPanel(parent, QFrame::StyledPanel); }},
        {.useLabel = "?DROPYEAR", .kind = ControlKind::Combo, .flags = SelfPlaced, .tip = "Year",
         .make = [](QWidget* parent) { return new QComboBox(parent); }},
        {.useLabel = "?DROPMONTH", .kind = ControlKind::Combo, .flags = SelfPlaced, .tip = "Month",
         .make = [](QWidget* parent) { return new QComboBox(parent); }},
        {.useLabel = "?ELLIPSE", .kind = ControlKind::Panel, .flags = SelfPlaced,
         .make = [](QWidget* parent) { return new Ring(parent); }},
        {.useLabel = "?LASTDATE", .kind = ControlKind::String, .flags = SelfPlaced},
        {.useLabel = "?PANEL2", .kind = ControlKind::Panel, .flags = SelfPlaced,
         .make = [](QWidget* parent) { return sunkenPanel(parent, QFrame::StyledPanel); }},
        {.useLabel = "?PANEL3", .kind = ControlKind::Panel, .flags = SelfPlaced,
         .make = [](QWidget* parent) { return sunkenPanel(parent, QFrame::VLine); }},
        // Takes the clicks over the grid; the cells themselves let them through.
        {.useLabel = "?DATESREGION", .kind = ControlKind::Region, .flags = SelfPlaced},
    };
    // clang-format on
    d.controls.insert(d.controls.end(), std::begin(rest), std::end(rest));
    declare(std::move(d));
}

// ---- opening ----

void Calendar::buildWindow() {
    selected_ = date();
    if (selected_ < FirstDayNumber || selected_ > LastDayNumber)
        selected_ = todayDayNumber();

    DatePicker::buildWindow();
    QWidget* w = window();
    w->setWindowTitle(caption());
    controls().setBackground(0, 0xC0C0C0);

    buildButtons();
    buildGrid();
    fillYearList();
    fillMonthList();
    showSelection();
}

void Calendar::buildButtons() {
    int* const numbers[] = {
        &ok_,           &cancel_,   &previousYear_, &nextYear_, &previousMonth_, &nextMonth_,
        &previousWeek_, &nextWeek_, &previousDay_,  &nextDay_,  &today_};
    WindowControls& c = controls();
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        const int number = declared(QString::fromLatin1(kButtons[i].useLabel));
        *numbers[i] = number;
        c.setIcon(number, calendarIcon(QString::fromLatin1(kButtons[i].icon)));
        QWidget* button = c.widget(number);
        // Square picture buttons, smaller than a window's text buttons.
        button->setMinimumSize(0, 0);
        button->setFocusPolicy(Qt::TabFocus);
        // The arrow keys move the day on whichever button has the focus (eventFilter).
        button->installEventFilter(this);
    }
    c.setDefault(ok_, true);
}

void Calendar::buildGrid() {
    QWidget* w = window();
    WindowControls& c = controls();
    const auto px = [w](int units) { return dialogUnitsX(w, units); };
    const auto py = [w](int units) { return dialogUnitsY(w, units); };
    const auto dluY = [w](int pixels) {
        return int(std::ceil(pixels * 8.0 / QFontMetrics(w->font()).height()));
    };
    const auto widget = [this, &c](const QString& useLabel) {
        return c.widget(declared(useLabel));
    };

    // The drop-down boxes and their row, first to know how tall the row is.
    auto* dropYear = static_cast<QComboBox*>(widget(QStringLiteral("?DROPYEAR")));
    auto* dropMonth = static_cast<QComboBox*>(widget(QStringLiteral("?DROPMONTH")));
    const int comboHeight = std::max(dropYear->sizeHint().height(), py(12));
    const int margin = 4;
    gridOrigin_ = QPoint(margin + 5, margin + dluY(comboHeight) + 3 + 12);
    const QRect page(px(margin), py(gridOrigin_.y() - 12),
                     px(gridOrigin_.x() + 6 * kCellPitchX + kCellWidth + 4) - px(margin),
                     py(gridOrigin_.y() + 5 * kCellPitchY + kCellHeight + 4) -
                         py(gridOrigin_.y() - 12));

    // The weekday headings.
    QFont headingFont(QStringLiteral("Courier New"), 8);
    headingFont.setStyleHint(QFont::TypeWriter);
    headingFont.setBold(true);
    const char* const headings[] = {"?SU", "?MO", "?TU", "?WE", "?TH", "?FR", "?SA"};
    for (int col = 0; col < 7; ++col) {
        auto* label = static_cast<QLabel*>(widget(QString::fromLatin1(headings[col])));
        label->setFont(headingFont);
        label->setAlignment(Qt::AlignCenter);
        const int x = gridOrigin_.x() + col * kCellPitchX;
        label->setGeometry(px(x - 2), page.top() + py(2), px(x + kCellWidth + 2) - px(x - 2),
                           py(9));
    }

    QWidget* offset = widget(QStringLiteral("?OFFSET"));
    offset->setGeometry(page.left(), page.top(), page.width(), py(11));
    offset->setAttribute(Qt::WA_TransparentForMouseEvents);
    offset->lower();

    // The day cells, in reading order.
    firstCell_ = declared(cellLabel(1, kCells));
    for (int cell = 1; cell <= kCells; ++cell) {
        auto* label = c.widget<QLabel>(cellControl(cell));
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QPoint o = cellOrigin(cell);
        label->setGeometry(px(o.x()), py(o.y()), px(o.x() + kCellWidth) - px(o.x()),
                           py(o.y() + kCellHeight) - py(o.y()));
    }

    QWidget* panel4 = widget(QStringLiteral("?PANEL4"));
    panel4->setGeometry(page);
    c.setBackground(declared(QStringLiteral("?PANEL4")), 0xFFFFFF);
    panel4->lower();

    dropYear->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dropYear->setMinimumContentsLength(4);
    dropMonth->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dropMonth->setMinimumContentsLength(2);
    const int comboTop = py(margin);
    dropMonth->setGeometry(page.left(), comboTop, dropMonth->sizeHint().width(), comboHeight);
    dropYear->setGeometry(dropMonth->geometry().right() + 1 + px(3), comboTop,
                          dropYear->sizeHint().width(), comboHeight);
    dropYear_ = dropYear;
    dropMonth_ = dropMonth;
    connect(dropYear, &QComboBox::activated, this, [this](int index) {
        const auto ymd = dateOf(selected_);
        const int year = dropYear_->itemText(index).toInt();
        select(year < FirstYear ? std::nullopt : rolledDayNumber(year, ymd->month, ymd->day));
    });
    connect(dropMonth, &QComboBox::activated, this, [this](int index) {
        const auto ymd = dateOf(selected_);
        select(rolledDayNumber(ymd->year, index + 1, ymd->day));
    });

    ellipse_ = declared(QStringLiteral("?ELLIPSE"));
    QWidget* ring = c.widget(ellipse_);
    ring->resize(px(kRingSize), py(kRingSize));
    ring->hide();
    // Under the cells, so the day stays readable on it.
    ring->stackUnder(c.widget(firstCell_));

    lastDate_ = declared(QStringLiteral("?LASTDATE"));
    auto* lastDate = c.widget<QLabel>(lastDate_);
    QFont bold = w->font();
    bold.setBold(true);
    lastDate->setFont(bold);
    lastDate->setAlignment(Qt::AlignCenter);
    const int dateTop = page.bottom() + 1 + py(3);
    const int dateHeight = std::max(py(12), QFontMetrics(bold).height() + 6);
    lastDate->setGeometry(page.left() + 2, dateTop + 1, page.width() - 4, dateHeight - 2);

    QWidget* panel2 = widget(QStringLiteral("?PANEL2"));
    panel2->setGeometry(page.left(), dateTop, page.width(), dateHeight);
    panel2->lower();

    // The buttons stand in a column right of the grid, in pairs: back on the left, on on the
    // right; OK and Cancel at the foot, level with the date.
    const int side = std::max(py(13), 24);
    const int gap = 3;
    const int left = page.right() + 1 + px(6);
    const auto place = [&](int number, int col, int top, int width = 0) {
        auto* button = c.widget<QPushButton>(number);
        button->setGeometry(left + col * (side + gap), top, width ? width : side, side);
        button->setIconSize(QSize(side - 6, side - 6));
    };
    const int pairs[][2] = {{previousYear_, nextYear_},
                            {previousMonth_, nextMonth_},
                            {previousWeek_, nextWeek_},
                            {previousDay_, nextDay_}};
    int top = comboTop;
    for (const auto& pair : pairs) {
        place(pair[0], 0, top);
        place(pair[1], 1, top);
        top += side + gap;
    }
    place(today_, 0, top, 2 * side + gap);
    const int footTop = dateTop + dateHeight - side;
    place(ok_, 0, footTop);
    place(cancel_, 1, footTop);

    QWidget* panel3 = widget(QStringLiteral("?PANEL3"));
    panel3->setGeometry(page.right() + 1 + px(2), page.top(), px(2),
                        dateTop + dateHeight - page.top());
    panel3->lower();

    QWidget* region = widget(QStringLiteral("?DATESREGION"));
    region->setGeometry(page);
    region->installEventFilter(this);
    datesRegion_ = region;

    w->setFixedSize(left + 2 * side + gap + px(margin), dateTop + dateHeight + py(margin));
}

void Calendar::fillYearList() {
    // A century either side in steps of 365 days; leap days make a year turn up twice now and
    // then, and a step before the first date counts as the year "0000".
    years_.clear();
    for (qint32 day = selected_ - 36500; day <= selected_ + 36500; day += 365) {
        const auto ymd = dateOf(day);
        years_ << QStringLiteral("%1").arg(ymd ? ymd->year : 0, 4, 10, QLatin1Char('0'));
    }
    std::sort(years_.begin(), years_.end());
    dropYear_->addItems(years_);
}

void Calendar::fillMonthList() {
    for (int month = 1; month <= 12; ++month)
        dropMonth_->addItem(twoDigits(month));
}

void Calendar::opened() {
    // The picker keeps its own size and opens next to its field.
    if (QMdiSubWindow* sub = subWindow())
        sub->adjustSize();
    placeBesideField();
    // The grid is drawn once the styling has given the cells their colours, which the mark
    // inverts.
    rebuild();
}

// ---- the grid ----

QPoint Calendar::cellOrigin(int cell) const {
    const int index = cell - 1;
    return gridOrigin_ + QPoint((index % 7) * kCellPitchX, (index / 7) * kCellPitchY);
}

int Calendar::cellAt(const QPoint& pos) const {
    const QWidget* w = window();
    for (int cell = 1; cell <= kCells; ++cell) {
        const QPoint o = cellOrigin(cell);
        if (pos.x() >= dialogUnitsX(w, o.x()) &&
            pos.x() <= dialogUnitsX(w, o.x() + kCellClickWidth) &&
            pos.y() >= dialogUnitsY(w, o.y()) &&
            pos.y() <= dialogUnitsY(w, o.y() + kCellClickHeight))
            return cell;
    }
    return 0;
}

void Calendar::select(std::optional<qint32> day) {
    if (day && isDate(*day))
        selected_ = *day;
    // Shown again even when refused, so that a refused drop-down choice is undone on screen.
    rebuild();
}

void Calendar::stepMonths(int months) {
    scrollMonth_ += months;
    if (scrollMonth_ > 12) {
        scrollMonth_ = 1;
        ++scrollYear_;
    } else if (scrollMonth_ < 1) {
        scrollMonth_ = 12;
        --scrollYear_;
    }
    select(rolledDayNumber(scrollYear_, scrollMonth_, dateOf(selected_)->day));
}

void Calendar::rebuild() {
    const Ymd ymd = *dateOf(selected_);
    scrollMonth_ = ymd.month;
    scrollYear_ = ymd.year;
    firstDay_ = *dayNumber(ymd.year, ymd.month, 1);
    firstDow_ = weekday(firstDay_) + 1;
    const int length = daysInMonth(ymd.year, ymd.month);
    lastDay_ = firstDay_ + length - 1;

    locDay_.fill(QString());
    for (int k = 1; k <= length; ++k)
        locDay_[std::size_t(firstDow_ + k - 2)] = QString::number(k).rightJustified(2);
    WindowControls& c = controls();
    for (int cell = 1; cell <= kCells; ++cell)
        c.widget<QLabel>(cellControl(cell))->setText(locDay_[std::size_t(cell - 1)].trimmed());

    unmarkCell();
    markCell(firstDow_ + ymd.day - 1);
}

void Calendar::unmarkCell() {
    if (selectedCell_ == 0)
        return;
    // Put back the cell's own colour, unless the styling has since given it another.
    WindowControls& c = controls();
    if (c.textColor(cellControl(selectedCell_)) == markedColor_)
        c.setTextColor(cellControl(selectedCell_), unmarkedColor_);
    selectedCell_ = 0;
}

void Calendar::markCell(int cell) {
    WindowControls& c = controls();
    c.setHidden(ellipse_, true);

    const int number = cellControl(cell);
    QWidget* label = c.widget(number);
    unmarkedColor_ = c.textColor(number);
    const QColor shown = unmarkedColor_ == DefaultColor
                             ? label->palette().color(QPalette::WindowText)
                             : colorFromValue(unmarkedColor_);
    markedColor_ = colorValue(shown) ^ 0xFFFFFF;
    c.setTextColor(number, markedColor_);
    selectedCell_ = cell;

    // The ring: dark under light text, light under dark text.
    auto* ring = static_cast<Ring*>(c.widget(ellipse_));
    const QColor marked = colorFromValue(markedColor_);
    ring->setFill(marked.lightness() > 128 ? QColor(0x2b, 0x55, 0x97) : QColor(0xff, 0xe0, 0x8a));
    const QPoint o = cellOrigin(cell) - QPoint(kRingOffset, kRingOffset);
    QWidget* w = window();
    ring->move(dialogUnitsX(w, o.x()), dialogUnitsY(w, o.y()));
    c.setHidden(ellipse_, false);

    const Ymd ymd = *dateOf(selected_);
    const int day = locDay_[std::size_t(cell - 1)].trimmed().toInt();
    selected_ = *dayNumber(ymd.year, ymd.month, day > 0 ? day : 1);
    showSelection();
}

void Calendar::showSelection() {
    const QString text = Picture::fromText(QStringLiteral("D4"))->format(selected_);
    WindowControls& c = controls();
    if (lastDate_)
        c.widget<QLabel>(lastDate_)->setText(text);
    if (auto* frame = qobject_cast<QMainWindow*>(window()->window()))
        if (auto* bar = frame->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
            bar->showMessage(text);

    const Ymd ymd = *dateOf(selected_);
    const QString year = QStringLiteral("%1").arg(ymd.year, 4, 10, QLatin1Char('0'));
    // A year the list does not hold (the user has stepped more than a century away) still shows.
    const int yearIndex = dropYear_->findText(year);
    dropYear_->setPlaceholderText(year);
    dropYear_->setCurrentIndex(yearIndex);
    dropMonth_->setCurrentIndex(ymd.month - 1);
}

void Calendar::takeGridClick(const QPoint& pos, bool doubleClick) {
    // The first click of a double-click has already selected its day; selecting again is the
    // same, and covers a double-click that arrives without it.
    const int cell = cellAt(pos);
    if (cell != 0 && !locDay_[std::size_t(cell - 1)].trimmed().isEmpty()) {
        unmarkCell();
        markCell(cell);
    }
    if (doubleClick)
        accept();
}

// ---- events ----

bool Calendar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<QAbstractButton*>(watched)) {
        // On the grid's buttons the arrows step the day across and the week up and down, as in
        // the grid they point at, instead of moving the focus among the buttons.
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Left:
                takeAccepted(previousDay_);
                return true;
            case Qt::Key_Right:
                takeAccepted(nextDay_);
                return true;
            case Qt::Key_Up:
                takeAccepted(previousWeek_);
                return true;
            case Qt::Key_Down:
                takeAccepted(nextWeek_);
                return true;
            default:
                break;
            }
        }
    }
    if (datesRegion_ && watched == datesRegion_) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = datesRegion_->mapTo(window(), mouse->position().toPoint());
            takeGridClick(pos, event->type() == QEvent::MouseButtonDblClick &&
                                   mouse->button() == Qt::LeftButton);
            return true;
        }
        return false;
    }
    return DatePicker::eventFilter(watched, event);
}

void Calendar::takeAccepted(int control) {
    if (control == ok_) {
        accept();
    } else if (control == cancel_) {
        result_ = 0;
        decided_ = true;
        closeWindow();
    } else if (control == previousYear_ || control == nextYear_) {
        scrollYear_ += control == nextYear_ ? 1 : -1;
        select(rolledDayNumber(scrollYear_, scrollMonth_, dateOf(selected_)->day));
    } else if (control == previousMonth_ || control == nextMonth_) {
        stepMonths(control == nextMonth_ ? 1 : -1);
    } else if (control == previousWeek_ || control == nextWeek_) {
        select(selected_ + (control == nextWeek_ ? 7 : -7));
    } else if (control == previousDay_ || control == nextDay_) {
        select(selected_ + (control == nextDay_ ? 1 : -1));
    } else if (control == today_) {
        select(todayDayNumber());
    }
}

bool Calendar::takeEvent(QEvent* event) {
    // Enter accepts and Esc leaves, as in any date dialog: the keys reach the window from
    // whichever of its controls has the focus, since none of them uses them itself.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        takeAccepted(ok_);
    else if (key == Qt::Key_Escape)
        takeAccepted(cancel_);
    else
        return false;
    return true;
}

void Calendar::accept() {
    date() = selected_;
    result_ = 1;
    decided_ = true;
    setResponse(RequestCompleted);
    closeWindow();
}

bool Calendar::closing() {
    // Closed by the close box or the system menu: the result is the day that was selected.
    if (!decided_)
        result_ = selected_;
    return true;
}

} // namespace orvalis
