#include "views/ViewTimeLine.h"

#include "components/DialogUnits.h"
#include "components/Help.h"
#include "components/WindowButton.h"
#include "data/Context.h"
#include "data/TableObject.h"
#include "runtime/DayNumber.h"
#include "runtime/MessageService.h"
#include "runtime/WindowEngine.h"
#include "styling/StyleSettings.h"
#include "views/TimeLineGrid.h"
#include "views/TimeLineModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace orvalis {

namespace {

const QString kHelpTopic = QStringLiteral("~ViewTimeLine");

// The window's controls, in control order.
struct ControlRow {
    const char* useLabel;
    ControlKind kind;
    const char* text;
    const char* tip;
};
constexpr ControlRow kControls[] = {
    {"?LIST1", ControlKind::List, "", ""},
    {"?CLOSEBUTTON", ControlKind::Button, "Close", "Close the time line"},
    {"?BACKMONTH", ControlKind::Button, "", "Previous month"},
    {"?UPMONTH", ControlKind::Button, "", "Next month"},
};

} // namespace

ViewTimeLine::ViewTimeLine(Context& ctx)
    : WindowProcedure(ctx, QStringLiteral("ViewTimeLine"), CategoryWindow) {}

bool ViewTimeLine::openTables() {
    if (!table::Project.open(ctx()))
        return false;
    if (!table::Tasks.open(ctx())) {
        table::Project.close(ctx());
        return false;
    }
    return true;
}

void ViewTimeLine::closeTables() {
    table::Tasks.close(ctx());
    table::Project.close(ctx());
}

void ViewTimeLine::buildWindow() {
    const auto& PRO = ctx().PRO;
    projectId_ = PRO.PROJECTID;
    month_.emplace(PRO.STARTDATE, PRO.COMPLETIONDATE, todayDayNumber());

    QWidget* w = window();
    w->setWindowTitle(QStringLiteral("Task time line..."));
    w->setProperty("helpTopic", kHelpTopic);
    QFont font = w->font();
    font.setFamily(QStringLiteral("MS Sans Serif"));
    w->setFont(font);
    WindowControls& c = controls();

    for (const ControlRow& row : kControls) {
        const QString useLabel = QString::fromLatin1(row.useLabel);
        if (row.kind == ControlKind::List) {
            grid_ = new TimeLineGrid(w);
            model_ = new TimeLineModel(grid_);
            grid_->setModel(model_);
            list_ = c.add(ControlKind::List, grid_, useLabel);
            c.setBackground(list_, TimeLineBackground);
            grid_->setAccessibleName(QStringLiteral("Task time line"));
            continue;
        }
        QPushButton* button = *row.text
                                  ? addWindowButton(c, useLabel, QString::fromLatin1(row.text),
                                                    QStyle::SP_DialogCloseButton)
                                  : c.create<QPushButton>(ControlKind::Button, useLabel);
        button->setToolTip(QString::fromLatin1(row.tip));
        button->setAccessibleName(*row.text ? QString::fromLatin1(row.text)
                                            : QString::fromLatin1(row.tip));
        acceptOnClick(c.number(button));
    }
    close_ = c.find(QStringLiteral("?CLOSEBUTTON"));
    back_ = c.find(QStringLiteral("?BACKMONTH"));
    up_ = c.find(QStringLiteral("?UPMONTH"));
    c.setIcon(back_, QApplication::style()->standardIcon(QStyle::SP_ArrowLeft));
    c.setIcon(up_, QApplication::style()->standardIcon(QStyle::SP_ArrowRight));
    for (int arrow : {back_, up_})
        c.widget(arrow)->setMinimumSize(dialogUnitsX(w, 20), dialogUnitsY(w, 14));

    // The months also step from the keyboard wherever the focus is in the window.
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), w);
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), w);
    for (QShortcut* s : {previous, next})
        s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(previous, &QShortcut::activated, this, [this] { step(false, false); });
    connect(next, &QShortcut::activated, this, [this] { step(true, false); });

    // Tab goes the way the controls lie: the list, the arrows, then Close.
    QWidget::setTabOrder(grid_, c.widget(back_));
    QWidget::setTabOrder(c.widget(back_), c.widget(up_));
    QWidget::setTabOrder(c.widget(up_), c.widget(close_));

    auto* outer = new QVBoxLayout(w);
    outer->addWidget(grid_, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(c.widget(back_));
    row->addWidget(c.widget(up_));
    row->addStretch();
    row->addWidget(c.widget(close_));
    outer->addLayout(row);
    w->setMinimumSize(dialogUnitsX(w, 300), dialogUnitsY(w, 170));
    w->resize(dialogUnitsX(w, 430), dialogUnitsY(w, 220));

    enableArrows();
    fill();
}

void ViewTimeLine::opened() {
    grid_->setFocus();
}

void ViewTimeLine::enableArrows() {
    controls().setDisabled(back_, !month_->canStepBack());
    controls().setDisabled(up_, !month_->canStepForward());
}

void ViewTimeLine::fill() {
    TimeLineFill read = readTimeLine(ctx(), projectId_, month_->firstDay());
    model_->show(*month_, std::move(read.rows));
    if (!read.ended) {
        showMessage(QStringLiteral("Not every task of the project could be read (%1). The time "
                                   "line shows the tasks read before the error.")
                        .arg(read.ended.text()),
                    QStringLiteral("Task time line..."), MessageIcon::Warning);
    }
}

void ViewTimeLine::step(bool forward, bool byArrow) {
    if (!(forward ? month_->stepForward() : month_->stepBack()))
        return;
    model_->clear();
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
    } else if (control == 3013) {
        showHelp(kHelpTopic);
    }
}

bool ViewTimeLine::takeEvent(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        closeWindow();
        return true;
    }
    // Enter presses the button that has the focus (the window has no default button).
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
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
