/*
 * The project time-line window: a grid of the current project's tasks for one month, with arrows
 * and Ctrl+PageUp/PageDown to step between months and a Close button. buildWindow takes the
 * project from the Project buffer, sets up the TimeLineMonth, then enables the arrows and fills
 * the grid. After each step the arrows are enabled again and the rows are read again for the new
 * month. Reading reuses the model's previous rows, and a read error is reported while the rows
 * read before it are still shown.
 */
#include "views/ViewTimeLine.h"

#include "components/FirstOpening.h"
#include "components/Help.h"
#include "components/WindowDeclaration.h"
#include "data/Context.h"
#include "data/TableObject.h"
#include "runtime/DayNumber.h"
#include "runtime/MessageService.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"
#include "views/TimeLineGrid.h"
#include "views/TimeLineModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QShortcut>

namespace orvalis {

namespace {

const QString kHelpTopic = QStringLiteral("~ViewTimeLine");

} // namespace

ViewTimeLine::ViewTimeLine(Context& ctx)
    : WindowProcedure(ctx, QStringLiteral("ViewTimeLine"), CategoryWindow) {
    WindowDeclaration d;
    d.title = QStringLiteral("Task time line...");
    d.tables = {TableId::Project, TableId::Tasks};
    d.helpTopic = kHelpTopic;
    d.font = QStringLiteral("MS Sans Serif");
    d.width = 430;
    d.height = 220;
    d.minWidth = 300;
    d.minHeight = 170;
    // clang-format off
    d.controls = {
        {.useLabel = "?LIST1", .kind = ControlKind::List,
         .make = [this](QWidget* parent) { return makeGrid(parent); }},
        {.useLabel = "?CLOSEBUTTON", .kind = ControlKind::Button, .text = "Close",
         .tip = "Close the time line", .icon = QStyle::SP_DialogCloseButton},
        {.useLabel = "?BACKMONTH", .kind = ControlKind::Button, .flags = Leading,
         .tip = "Previous month", .icon = QStyle::SP_ArrowLeft},
        {.useLabel = "?UPMONTH", .kind = ControlKind::Button, .flags = Leading,
         .tip = "Next month", .icon = QStyle::SP_ArrowRight},
    };
    // clang-format on
    declare(std::move(d));
}

QWidget* ViewTimeLine::makeGrid(QWidget* parent) {
    grid_ = new TimeLineGrid(parent);
    // The model is a child of the grid, so it is destroyed with the grid.
    model_ = new TimeLineModel(grid_);
    grid_->setModel(model_);
    return grid_;
}

void ViewTimeLine::buildWindow() {
    WindowProcedure::buildWindow();
    const auto& PRO = ctx().PRO;
    // The project and its dates are taken once when the window is built; later changes to the
    // Project buffer do not reach this window.
    projectId_ = PRO.PROJECTID;
    // month_ must exist before enableArrows and fill, since both dereference it.
    month_.emplace(PRO.STARTDATE, PRO.COMPLETIONDATE, todayDayNumber());

    QWidget* w = window();
    WindowControls& c = controls();
    list_ = declared(QStringLiteral("?LIST1"));
    close_ = declared(QStringLiteral("?CLOSEBUTTON"));
    back_ = declared(QStringLiteral("?BACKMONTH"));
    up_ = declared(QStringLiteral("?UPMONTH"));
    c.setBackground(list_, TimeLineBackground);

    // Tab goes the way the controls lie: the list, the arrows, then Close.
    QWidget::setTabOrder(grid_, c.widget(back_));
    QWidget::setTabOrder(c.widget(back_), c.widget(up_));
    QWidget::setTabOrder(c.widget(up_), c.widget(close_));

    // The months also step from the keyboard wherever the focus is in the window.
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), w);
    // With WidgetWithChildrenShortcut, the keys act only while the focus lies inside this window.
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), w);
    for (QShortcut* s : {previous, next})
        s->setContext(Qt::WidgetWithChildrenShortcut);
    // Keyboard steps pass byArrow false, so the focus stays wherever it was.
    connect(previous, &QShortcut::activated, this, [this] { step(false, false); });
    connect(next, &QShortcut::activated, this, [this] { step(true, false); });

    enableArrows();
    fill();
}

// The frame is fitted only when no placement is saved and the sub-window is not maximized;
// otherwise the size is left alone.
void ViewTimeLine::opened() {
    // Opening for the first time, the window shows the task titles and every day of the month
    // where the frame has room; a size the user chose and the program saved stays.
    if (!hasSavedPlacement(name()) && !(subWindow() && subWindow()->isMaximized()))
        fitFirstOpening(subWindow() ? static_cast<QWidget*>(subWindow()) : window(), window(),
                        grid_, 0, false);
    grid_->setFocus();
}

void ViewTimeLine::enableArrows() {
    // Each arrow is disabled exactly when its step would be refused, so a pressed arrow always has
    // a month to go to.
    controls().setDisabled(back_, !month_->canStepBack());
    controls().setDisabled(up_, !month_->canStepForward());
}

void ViewTimeLine::fill() {
    // The model's current rows are handed to readTimeLine as storage before the new ones are
    // shown.
    TimeLineFill read = readTimeLine(ctx(), projectId_, month_->firstDay(), model_->takeRows());
    model_->show(*month_, std::move(read.rows));
    // A failed read still shows the rows read before the failure; the warning only tells the user
    // that some tasks are missing.
    if (!read.ended) {
        showMessage(QStringLiteral("Not every task of the project could be read (%1). The time "
                                   "line shows the tasks read before the error.")
                        .arg(read.ended.text()),
                    QStringLiteral("Task time line..."), MessageIcon::Warning);
    }
}

void ViewTimeLine::step(bool forward, bool byArrow) {
    // A refused step returns before anything is read or refocused.
    if (!(forward ? month_->stepForward() : month_->stepBack()))
        return;
    enableArrows();
    fill();
    if (!byArrow)
        return;
    // The focus stays on the arrow pressed; once it is disabled, on the other one.
    QWidget* pressed = controls().widget(forward ? up_ : back_);
    QWidget* other = controls().widget(forward ? back_ : up_);
    if (pressed->isEnabled())
        pressed->setFocus();
    else if (other->isEnabled())
        other->setFocus();
    else
        grid_->setFocus();
}

void ViewTimeLine::takeAccepted(int control) {
    if (control == close_) {
        closeWindow();
    } else if (control == back_) {
        step(false, true);
    } else if (control == up_) {
        step(true, true);
    } else {
        // Controls not handled here go to the declared-button handling.
        takeDeclaredButton(control);
    }
}

bool ViewTimeLine::takeEvent(QEvent* event) {
    // Returning false leaves the event to the normal handling; true means it is consumed.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        closeWindow();
        return true;
    }
    // Enter presses the button that has the focus (the window has no default button).
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter acts only when the focus is on one of the three buttons; on the grid it passes
        // through.
        const int focused = controls().number(QApplication::focusWidget());
        if (focused == close_ || focused == back_ || focused == up_) {
            takeAccepted(focused);
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_F1) {
        showHelp(kHelpTopic);
        return true;
    }
    return false;
}

} // namespace orvalis
