/*
 * Builds three sample windows: a tabbed form, a browse list with buttons, and a toolbar frame.
 * Each control is entered, with a kind and a "?" label, in the table that controlsOf returns for
 * its window. Controls come from w.create in one step, or are made with new and entered by add or
 * addAt under the number of their container, which w.number or add gives back. The setters for
 * colour, read-only, required and default take a control number, so a control must be entered
 * before they are called on it. Each function returns a new window with no parent, which the
 * caller must delete.
 */
#pragma once

// Windows with many control kinds, built through the window engine as the window procedures build
// theirs, for the styling tests and the pictures of the look.

#include "runtime/window/WindowEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvalis::test {

// A form: a sheet of three tabs with entries, a group, an option box and a list; OK (default),
// Cancel and Help below, and a label with its own background.
inline QWidget* makeForm() {
    auto* window = new QWidget;
    window->setWindowTitle("Task form");
    window->resize(560, 420);
    auto& w = controlsOf(window);
    auto* outer = new QVBoxLayout(window);

    // The caption is made through create, so it has a number at once for the two colour calls
    // below.
    auto* caption = w.create<QLabel>(ControlKind::Prompt, "?Caption");
    caption->setText("  Update the task and its schedule");
    caption->setMinimumHeight(24);
    w.setBackground(w.number(caption), 0x804020); // a label with its own colour
    w.setTextColor(w.number(caption), 0xFFFFFF);
    outer->addWidget(caption);

    auto* sheet = w.create<QTabWidget>(ControlKind::Sheet, "?CurrentTab");
    outer->addWidget(sheet);
    // The sheet's number is kept because addTab takes that number, not the widget; the "&" in each
    // tab text marks its mnemonic letter.
    const int sheetNo = w.number(sheet);
    QWidget* general = w.addTab(sheetNo, "?Tab:1", "&General");
    auto* grid = new QGridLayout(general);
    // Enters a prompt and an entry, both under the General tab's number, and puts them in columns
    // 0 and 1 of the given row. The prompt's label is the entry's label plus ":Prompt"; for
    // example, row 1 with "?TAS:TITLE" gives "?TAS:TITLE:Prompt".
    const auto field = [&](int row, const QString& prompt, ControlKind kind, QWidget* entry,
                           const QString& label) {
        auto* p = new QLabel(prompt, general);
        w.add(ControlKind::Prompt, p, label + ":Prompt", w.number(general));
        w.add(kind, entry, label, w.number(general));
        grid->addWidget(p, row, 0);
        grid->addWidget(entry, row, 1);
    };
    auto* id = new QLineEdit("1042", general);
    field(0, "Task id:", ControlKind::Entry, id, "?TAS:TASKID");
    // setReadOnly comes after field, because the entry has no number until field has entered it.
    w.setReadOnly(w.number(id), true);
    auto* title = new QLineEdit("Pour the foundations", general);
    field(1, "Title:", ControlKind::Entry, title, "?TAS:TITLE");
    w.setRequired(w.number(title), true);
    auto* level = new QSpinBox(general);
    level->setValue(2);
    field(2, "Level:", ControlKind::Spin, level, "?TAS:LEVEL");
    auto* status = new QComboBox(general);
    status->addItems({"Planned", "Started", "Done"});
    field(3, "Status:", ControlKind::Combo, status, "?TAS:STATUS");

    auto* group = new QGroupBox("Reminders", general);
    // The group is entered under the tab, and its check boxes under the group's number, so the
    // table nests tab, then group, then check box.
    w.add(ControlKind::Group, group, "?Group1", w.number(general));
    auto* gl = new QVBoxLayout(group);
    auto* mail = new QCheckBox("Send mail on start", group);
    mail->setChecked(true);
    w.add(ControlKind::Check, mail, "?LOC:MAIL", w.number(group));
    gl->addWidget(mail);
    auto* late = new QCheckBox("Warn when late", group);
    w.add(ControlKind::Check, late, "?LOC:LATE", w.number(group));
    gl->addWidget(late);
    grid->addWidget(group, 4, 0, 1, 1);

    auto* option = new QGroupBox("Priority", general);
    w.add(ControlKind::Option, option, "?LOC:PRIORITY", w.number(general));
    auto* ol = new QVBoxLayout(option);
    for (const char* text : {"High", "Normal", "Low"}) {
        auto* radio = new QRadioButton(text, option);
        radio->setChecked(QString(text) == "Normal");
        // Each radio's label is the option's label plus its text, for example
        // "?LOC:PRIORITY:High"; only Normal starts checked.
        w.add(ControlKind::Radio, radio, QString("?LOC:PRIORITY:") + text, w.number(option));
        ol->addWidget(radio);
    }
    grid->addWidget(option, 4, 1, 1, 1);

    QWidget* schedule = w.addTab(sheetNo, "?Tab:2", "S&chedule");
    auto* sl = new QVBoxLayout(schedule);
    auto* list = new QTableWidget(4, 3, schedule);
    list->setHorizontalHeaderLabels({"Level", "Start", "Completion"});
    // These rows must match the 4 by 3 size given to the table above, and the loop bounds below
    // must match both.
    const char* rows[4][3] = {{"0", "Mar 3, 2003", "Mar 7, 2003"},
                              {"1", "Mar 10, 2003", "Mar 21, 2003"},
                              {"2", "Mar 24, 2003", "Apr 4, 2003"},
                              {"3", "Apr 7, 2003", "Apr 11, 2003"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            list->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->hide();
    w.add(ControlKind::List, list, "?List", w.number(schedule));
    sl->addWidget(list);

    QWidget* notes = w.addTab(sheetNo, "?Tab:3", "&Notes");
    auto* nl = new QVBoxLayout(notes);
    auto* memo = new QPlainTextEdit("Concrete is ordered for Monday.", notes);
    w.add(ControlKind::Text, memo, "?TAS:NOTES", w.number(notes));
    nl->addWidget(memo);

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    buttons->addStretch();
    for (const char* label : {"?OK", "?Cancel", "?Help"}) {
        auto* b = w.create<QPushButton>(ControlKind::Button, label);
        // mid(1) drops the leading "?", and only OK gets an ampersand: "?OK" becomes "OK" and then
        // "&OK", while "?Cancel" becomes plain "Cancel".
        b->setText(QString(label).mid(1).replace("OK", "&OK"));
        b->setMinimumSize(88, 28);
        buttons->addWidget(b);
    }
    // The default is looked up by label after the loop, once all three buttons exist.
    w.setDefault(w.find("?OK"), true);
    return window;
}

// A browse: a list with Insert, Change, Delete and Select (default) buttons and Close.
inline QWidget* makeBrowse() {
    auto* window = new QWidget;
    window->setWindowTitle("Browse the projects");
    window->resize(520, 300);
    auto& w = controlsOf(window);
    auto* layout = new QVBoxLayout(window);
    auto* prompt = w.create<QLabel>(ControlKind::Prompt, "?Prompt1");
    prompt->setText("Projects by title:");
    layout->addWidget(prompt);
    auto* list = w.create<QTableWidget>(ControlKind::List, "?Browse:1");
    list->setColumnCount(3);
    list->setRowCount(5);
    list->setHorizontalHeaderLabels({"Title", "Start", "Status"});
    const char* rows[5][3] = {{"Bridge at Elm Creek", "Mar 3, 2003", "Started"},
                              {"Harbour office", "Apr 14, 2003", "Planned"},
                              {"Library roof", "Jan 6, 2003", "Done"},
                              {"School extension", "May 5, 2003", "Planned"},
                              {"Town square", "Feb 10, 2003", "Started"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            list->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->hide();
    list->setColumnWidth(0, 200);
    list->setTabKeyNavigation(false); // Tab leaves the list, as in every browse
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    for (const char* label : {"?Insert", "?Change", "?Delete", "?Select", "?Close"}) {
        auto* b = w.create<QPushButton>(ControlKind::Button, label);
        // Every button gets an ampersand before its first letter: "?Insert" becomes "&Insert".
        b->setText(QString("&") + QString(label).mid(1));
        b->setMinimumSize(80, 28);
        buttons->addWidget(b);
    }
    // The five buttons fill layout indices 0 to 4, so a stretch inserted at 3 falls between Delete
    // and Select and pushes Select and Close to the right.
    buttons->insertStretch(3);
    w.setDefault(w.find("?Select"), true);
    return window;
}

// A frame: a toolbar with numbered buttons and a prompt, over an empty client area.
inline QMainWindow* makeFrame() {
    auto* frame = new QMainWindow;
    frame->setWindowTitle("Project manager...");
    frame->resize(640, 140);
    auto& w = controlsOf(frame);
    auto* bar = new QToolBar(frame);
    frame->addToolBar(bar);
    // add returns the toolbar's number, which the buttons and the prompt below take as their
    // container.
    const int barNo = w.add(ControlKind::Toolbar, bar, "?Toolbar1");
    int number = 3001;
    for (const char* text : {"Insert", "Change", "Delete"}) {
        auto* b = new QToolButton(bar);
        b->setText(text);
        bar->addWidget(b);
        // The numbers are given rather than left to the table: Insert gets 3001, Change 3002 and
        // Delete 3003. Their labels are upper-cased, as in "?TOOLBAR:INSERT".
        w.addAt(number++, ControlKind::Button, b, QString("?TOOLBAR:") + QString(text).toUpper(),
                barNo);
    }
    auto* tip = new QLabel("  Try out the browse and form.", bar);
    bar->addWidget(tip);
    w.addAt(3017, ControlKind::Prompt, tip, "?PROMPT1", barNo);
    auto* client = new QWidget(frame);
    frame->setCentralWidget(client);
    return frame;
}

} // namespace orvalis::test
