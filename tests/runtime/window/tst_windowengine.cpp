/*
 * Checks WindowControls, the per-window registry that controlsOf attaches to a widget. It numbers
 * controls, records their kind, parent and use label, and passes state, colour, picture and cursor
 * settings on to the real widgets. Numbers come from a counter starting at 1, with fixed numbers
 * and negative menu numbers alongside. Each case builds a throwaway window, registers controls
 * through create, add, addAt or addMenuItem, then checks both the registry's answers and the
 * widgets' own state.
 */
#include "runtime/window/WindowEngine.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace orvalis;

class TestWindowEngine : public QObject {
    Q_OBJECT
private slots:
    void numbersFollowControlOrder() {
        QWidget window;
        auto& controls = controlsOf(&window);
        auto* title = controls.create<QLineEdit>(ControlKind::Entry, "?PRO:TITLE");
        auto* sheet = controls.create<QTabWidget>(ControlKind::Sheet, "?Sheet1");
        // addTab takes the sheet's number and returns a page that is numbered itself, here 3 with
        // kind Tab, and that page becomes page 0 of the QTabWidget.
        QWidget* tab = controls.addTab(controls.number(sheet), "?Tab1", "General");
        auto* group =
            controls.create<QGroupBox>(ControlKind::Group, "?Group1", controls.number(tab));
        auto* check =
            controls.create<QCheckBox>(ControlKind::Check, "?Check1", controls.number(group));
        auto* ok = controls.create<QPushButton>(ControlKind::Button, "?OK");

        // Numbering follows creation order across nesting levels: title 1, sheet 2, tab 3, group
        // 4, check 5, OK 6.
        QCOMPARE(controls.numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(controls.number(title), 1);
        QCOMPARE(controls.number(ok), 6);
        QCOMPARE(controls.parent(5), 4);
        QCOMPARE(controls.parent(3), 2);
        QCOMPARE(controls.kind(3), ControlKind::Tab);
        QCOMPARE(sheet->widget(0), tab);
        QCOMPARE(check->parentWidget(), group);
        // onTab follows the parent chain: the check (5) sits in the group (4), which sits on tab
        // 3.
        QVERIFY(controls.onTab(5));
        QVERIFY(controls.onTab(4));
        QVERIFY(!controls.onTab(3)); // a tab does not lie on itself
        QVERIFY(!controls.onTab(1));

        // A fixed number does not move the counter; a taken number is refused.
        QCOMPARE(controls.addAt(1006, ControlKind::Image, new QLabel(&window), "?Pic"), 1006);
        QCOMPARE(controls.addAt(6, ControlKind::Image, new QLabel(&window), "?Pic2"), 0);
        QCOMPARE(controls.add(ControlKind::Button, new QPushButton(&window), "?Cancel"), 7);

        QCOMPARE(&WindowControls::of(&window), &controls);
        QCOMPARE(WindowControls::holding(check), &controls);
    }

    void useLabelsAreObjectNames() {
        QWidget window;
        auto& controls = controlsOf(&window);
        auto* edit = controls.create<QLineEdit>(ControlKind::Entry, "?PRO:TITLE");
        controls.create<QLineEdit>(ControlKind::Entry, "?BROWSE:1");
        QCOMPARE(edit->objectName(), QString("?PRO:TITLE"));
        QCOMPARE(window.findChild<QLineEdit*>("?BROWSE:1"), controls.widget<QLineEdit>(2));
        // find matches use labels regardless of case and returns 0 when no control has the label.
        QCOMPARE(controls.find("?pro:title"), 1);
        QCOMPARE(controls.find("?NONE"), 0);
        QCOMPARE(controls.useLabel(2), QString("?BROWSE:1"));
    }

    void innerWidgetsAnswerTheirControl() {
        QWidget window;
        auto& controls = controlsOf(&window);
        auto* spin = controls.create<QSpinBox>(ControlKind::Spin, "?TAS:LEVEL");
        auto* inner = spin->findChild<QLineEdit*>();
        QVERIFY(inner);
        // A widget a control builds internally, like the spin box's line edit, answers with that
        // control's number; the window and outside widgets answer 0.
        QCOMPARE(controls.number(inner), 1);
        QCOMPARE(controls.number(&window), 0);
        QWidget stranger;
        QCOMPARE(controls.number(&stranger), 0);
    }

    void toolbarAndMenuNumbers() {
        QWidget frame;
        auto& controls = controlsOf(&frame);
        auto* bar = controls.create<QToolBar>(ControlKind::Toolbar, "?Toolbar");
        const int barNumber = controls.number(bar);
        auto* insert = new QToolButton(bar);
        // Controls on the toolbar are given the bar's number as parent, which is what onToolbar
        // checks; the bar itself is not on a toolbar.
        QCOMPARE(controls.addAt(3001, ControlKind::Button, insert, "?TOOLBAR:INSERT", barNumber),
                 3001);
        auto* prompt = new QLabel(bar);
        QCOMPARE(controls.addAt(3017, ControlKind::Prompt, prompt, "?PROMPT1", barNumber), 3017);
        QVERIFY(controls.onToolbar(3001));
        QVERIFY(controls.onToolbar(3017));
        QVERIFY(!controls.onToolbar(barNumber));

        QAction open("Open"), quit("Exit");
        // Menu items get negative numbers counting down from -1, and settings on them reach the
        // QAction.
        QCOMPARE(controls.addMenuItem(&open, "?OpenItem"), -1);
        QCOMPARE(controls.addMenuItem(&quit, "?Exit"), -2);
        controls.setDisabled(-2, true);
        QVERIFY(!quit.isEnabled());
        QVERIFY(controls.disabled(-2));
        // numbers() lists controls in the order they were added, not sorted, so -1 follows 3017.
        QCOMPARE(controls.numbers(), (std::vector<int>{1, 3001, 3017, -1, -2}));
    }

    void stateReachesTheWidget() {
        QWidget window;
        auto& controls = controlsOf(&window);
        auto* edit = controls.create<QLineEdit>(ControlKind::Entry, "?EMP:NAME");
        auto* ok = controls.create<QPushButton>(ControlKind::Button, "?OK");

        controls.setReadOnly(1, true);
        controls.setRequired(1, true);
        controls.setHidden(2, true);
        controls.setDefault(2, true);
        controls.setDisabled(1, true);
        QVERIFY(edit->isReadOnly());
        QVERIFY(controls.readOnly(1) && controls.required(1) && controls.disabled(1));
        QVERIFY(ok->isHidden() && ok->isDefault());
        QVERIFY(controls.hidden(2) && controls.isDefault(2));

        // Changes made on the widget directly are what the registry reports.
        ok->show();
        edit->setReadOnly(false);
        QVERIFY(!controls.hidden(2));
        QVERIFY(!controls.readOnly(1));

        QVERIFY(!controls.hasIcon(2));
        controls.setIcon(2, QIcon());
        QVERIFY(controls.hasIcon(2));
    }

    void colourValues_data() {
        QTest::addColumn<qint32>("value");
        QTest::addColumn<QColor>("color");
        // Colour values keep red in the low byte and blue in the high byte: 0x123456 gives red
        // 0x56, green 0x34, blue 0x12, and light grey 12632256 is 0xC0C0C0. The value -1 maps to
        // an invalid QColor and back.
        QTest::newRow("light grey") << qint32(12632256) << QColor(192, 192, 192);
        QTest::newRow("red") << qint32(0x0000FF) << QColor(255, 0, 0);
        QTest::newRow("blue") << qint32(0xFF0000) << QColor(0, 0, 255);
        QTest::newRow("mixed") << qint32(0x123456) << QColor(0x56, 0x34, 0x12);
        QTest::newRow("black") << qint32(0) << QColor(0, 0, 0);
        QTest::newRow("default") << qint32(-1) << QColor();
    }
    void colourValues() {
        QFETCH(qint32, value);
        QFETCH(QColor, color);
        QCOMPARE(colorFromValue(value), color);
        QCOMPARE(colorValue(color), value);
    }

    void lookIsKeptAndShown() {
        QWidget window;
        auto& controls = controlsOf(&window);
        auto* edit = controls.create<QLineEdit>(ControlKind::Entry, "?E");
        auto* label = controls.create<QLabel>(ControlKind::Prompt, "?L");
        auto* button = controls.create<QPushButton>(ControlKind::Button, "?B");

        controls.setBackground(1, 0x00FFFF); // yellow
        QCOMPARE(controls.background(1), qint32(0x00FFFF));
        // On an entry the colour goes to the Base role; DefaultColor puts back the window's own
        // Base colour.
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(255, 255, 0));
        controls.setBackground(1, DefaultColor);
        QCOMPARE(edit->palette().color(QPalette::Base), window.palette().color(QPalette::Base));

        controls.setBackground(2, 0xFF0000);
        // A prompt shows its background only while auto-fill is on, so making it transparent
        // switches auto-fill off.
        QVERIFY(label->autoFillBackground());
        controls.setTransparent(2, true);
        QVERIFY(!label->autoFillBackground());
        controls.setTextColor(2, 0x0000FF);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));

        controls.setFlat(3, true);
        QVERIFY(button->isFlat());
        controls.setTransparent(3, true);
        // Buttons are made transparent through a style sheet, which is emptied again when
        // transparency is switched off.
        QVERIFY(button->styleSheet().contains("transparent"));
        controls.setTransparent(3, false);
        QVERIFY(button->styleSheet().isEmpty());

        // The window itself is number 0.
        controls.setBackground(0, 0x00FF00);
        QCOMPARE(window.palette().color(QPalette::Window), QColor(0, 255, 0));
        QCOMPARE(controls.background(0), qint32(0x00FF00));
    }

    void missingPicturesShowNothing() {
        QWidget window;
        auto& controls = controlsOf(&window);
        auto* picture = controls.create<QLabel>(ControlKind::Image, "?Image1");
        controls.setPicture(1, "/no/such/file.bmp");
        // The path is kept even when loading fails, while the pixmap stays null.
        QCOMPARE(controls.picture(1), QString("/no/such/file.bmp"));
        QVERIFY(picture->pixmap().isNull());
        controls.setWallpaper(0, "~nothing-carried.bmp", WallpaperTiled);
        QCOMPARE(controls.wallpaperType(0), int(WallpaperTiled));
        // No wallpaper child widget is made when the file cannot be loaded, though the tiling type
        // is still recorded.
        QVERIFY(!window.findChild<QWidget*>("orvalis-wallpaper"));
        QCursor cursor;
        QVERIFY(!loadCursor("~nothing.cur", &cursor));
        controls.setCursor(0, "~nothing.cur");
        // A cursor that fails to load leaves the window's cursor unset.
        QVERIFY(!window.testAttribute(Qt::WA_SetCursor));
    }

    void unknownNumbersAreHarmless() {
        QWidget window;
        auto& controls = controlsOf(&window);
        controls.setBackground(42, 0);
        controls.setHidden(42, true);
        // Setters on an unknown number do nothing and create no entry; queries answer with the
        // default.
        QVERIFY(!controls.contains(42));
        QCOMPARE(controls.widget(42), nullptr);
        QCOMPARE(controls.background(42), DefaultColor);
        // add refuses a null widget by returning 0 instead of a number.
        QCOMPARE(controls.add(ControlKind::Button, nullptr, "?X"), 0);
    }

    void deletedWidgetsLeaveNoDanglingPointer() {
        QWidget window;
        auto& controls = controlsOf(&window);
        auto* edit = controls.create<QLineEdit>(ControlKind::Entry, "?E");
        delete edit;
        // After the widget is deleted, the registry hands back null for its number, and later
        // settings on it leave hidden reporting false.
        QCOMPARE(controls.widget(1), nullptr);
        controls.setBackground(1, 0xFF);
        QVERIFY(!controls.hidden(1));
    }
};

QTEST_MAIN(TestWindowEngine)
#include "tst_windowengine.moc"
