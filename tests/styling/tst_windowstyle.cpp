/*
 * Checks the window styler from the outside. Each slot builds a sample browse, form or frame
 * window, gets its control table through controlsOf, and runs applyStyle, focusHook, colourTabs or
 * realignButtonImages with a StyleSettings value. It then compares colours, transparency, pictures
 * and widget state. A button's picture is always looked up at the button's number plus 1000. Most
 * slots pass their own settings copy built from plainSettings or coolSettings. The two slots that
 * install a WindowStyler replace the process-wide styleSettings() instead, and put it back on
 * their last line.
 */
#include "SampleWindows.h"

#include "styling/StyleFile.h"
#include "styling/WindowStyle.h"
#include "styling/WindowStyler.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvalis;
using test::makeBrowse;
using test::makeForm;
using test::makeFrame;

namespace {

// Settings as a freshly loaded empty style set gives them, styling on.
StyleSettings plainSettings() {
    StyleSettings s;
    // A nonzero depth keeps styling on. Elsewhere 0 switches styling off, and 2 is the only depth
    // that turns palette256 on.
    s.COLORDEPTH = 3;
    // Categories run from 1 to CategoryCount inclusive, so index CategoryCount is written and slot
    // 0 is left as constructed.
    for (int c = 1; c <= CategoryCount; ++c) {
        s.BACKGROUNDCOLOR[c] = s.ACTIVETABCOLOR[c] = s.INACTIVETABCOLOR[c] = 12632256;
        // -1 stands for the default colour, which the entryColours row "read-only -1 is default"
        // confirms. Tests overwrite single entries after this.
        s.ENTRYCOLOR[c] = s.READONLYCOLOR[c] = s.REQUIREDENTRYCOLOR[c] = s.LISTCOLOR[c] = -1;
        s.ACTIVETABFONTCOLOR[c] = s.INACTIVETABFONTCOLOR[c] = -1;
        s.BUTTONFONTCOLOR[c] = s.TEXTFONTCOLOR[c] = s.ONTABFONTCOLOR[c] = -1;
    }
    return s;
}

// Turns cool buttons on for one category only, leaving every other category plain. The two file
// names are what the checks compare against: the first is shown at rest, the second on the
// highlighted button.
StyleSettings coolSettings(int c) {
    StyleSettings s = plainSettings();
    s.COOLBUTTONS[c] = 1;
    s.COOLBUTTON[c] = "~cool.wmf";
    s.COOLBUTTONSELECTED[c] = "~blue.bmp";
    return s;
}

// Shows a window and makes it the active one, as the user sees it.
void activate(QWidget* window) {
    // setActiveWindow comes before the wait because the focus-driven highlighting tested below
    // needs the window to really be active.
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

// QTest runs each private slot as a test case. A slot named X_data supplies rows to X, which reads
// them with QFETCH.
class TestWindowStyle : public QObject {
    Q_OBJECT
private slots:
    // Each row is a category the styler has to refuse: zero, a negative, and 17, which the test
    // treats as lying past the last category.
    void categoryOutsideRangeDoesNothing_data() {
        QTest::addColumn<int>("category");
        QTest::newRow("0") << 0;
        QTest::newRow("17") << 17;
        QTest::newRow("negative") << -3;
    }
    // Every entry point must leave the window as it was for such a category, even though the
    // settings are cool for the browse category.
    void categoryOutsideRangeDoesNothing() {
        QFETCH(int, category);
        std::unique_ptr<QWidget> window(makeBrowse());
        auto& w = controlsOf(window.get());
        StyleSettings s = coolSettings(CategoryBrowse);
        applyStyle(w, category, s);
        QCOMPARE(w.background(0), -1);
        // A picture, if one had been made, would sit at the button's number plus 1000.
        QVERIFY(!w.contains(w.find("?Select") + 1000));
        qint32 h = 5, l = 6;
        // h and l are in-out values that focusHook writes the highlighted image and the last
        // focused control through. Starting them at 5 and 6 shows whether anything was written.
        focusHook(w, category, FocusEvent::Activated, 0, h, l, s);
        QCOMPARE(h, 5);
        // Given current tab 9 and sheet 1, a refused category hands back 9 unchanged.
        QCOMPARE(colourTabs(w, category, 9, 1, s), 9);
    }

    // Every push button gets an Image control at n + 1000. That control copies the button's
    // geometry, parent and hidden state, while the button turns transparent with an icon.
    void coolButtonsLieOverTheirPictures() {
        std::unique_ptr<QWidget> window(makeBrowse());
        auto& w = controlsOf(window.get());
        // Delete is hidden before styling, so its picture must take over the hidden state rather
        // than show up on its own.
        w.setHidden(w.find("?Delete"), true);
        window->show();
        applyStyle(w, CategoryBrowse, coolSettings(CategoryBrowse));
        for (const char* label : {"?Insert", "?Change", "?Delete", "?Select", "?Close"}) {
            const int n = w.find(label);
            QVERIFY(w.transparent(n));
            QVERIFY(w.hasIcon(n));
            const int picture = n + 1000;
            QCOMPARE(w.kind(picture), ControlKind::Image);
            QCOMPARE(w.picture(picture), QString("~cool.wmf"));
            QCOMPARE(w.widget(picture)->geometry(), w.widget(n)->geometry());
            QCOMPARE(w.widget(picture)->parentWidget(), w.widget(n)->parentWidget());
            QCOMPARE(w.hidden(picture), w.hidden(n));
        }
        QVERIFY(w.hidden(w.find("?Delete") + 1000));
        // The list is no button and gets no picture.
        QVERIFY(!w.contains(w.find("?Browse:1") + 1000));
        // Pictures lie under their buttons: painted first.
        const int select = w.find("?Select");
        // Qt stacks siblings in child order, later ones on top. The picture coming earlier in
        // children() means it is painted first and lies under its button.
        const QObjectList siblings = w.widget(select)->parentWidget()->children();
        QVERIFY(siblings.indexOf(w.widget(select + 1000)) < siblings.indexOf(w.widget(select)));
    }

    // The two rows cover the control table's own modal flag and Qt window modality; both must give
    // the same result.
    void modalWindowsKeepTransparentButtonsWithoutPictures_data() {
        QTest::addColumn<bool>("procedureModal");
        QTest::newRow("modal to its chain") << true;
        QTest::newRow("Qt modal") << false;
    }
    void modalWindowsKeepTransparentButtonsWithoutPictures() {
        QFETCH(bool, procedureModal);
        std::unique_ptr<QWidget> window(makeBrowse());
        auto& w = controlsOf(window.get());
        if (procedureModal)
            w.setModal(true);
        else
            window->setWindowModality(Qt::ApplicationModal);
        // The lookup category is used here with cool settings for that same category.
        applyStyle(w, CategoryLookup, coolSettings(CategoryLookup));
        const int select = w.find("?Select");
        QVERIFY(w.transparent(select));
        QVERIFY(!w.contains(select + 1000));
        // A picture widget is a QLabel named after the button's label plus ":Image", so checking
        // by name also rules out a picture the table does not know about.
        QVERIFY(!window->findChild<QLabel*>("?Select:Image"));
    }

    // A depth-0 pass removes wallpaper and window background. It leaves pictures, button
    // transparency and the list colour from an earlier styled pass.
    void stylingOffLeavesEarlierPictures() {
        std::unique_ptr<QWidget> window(makeBrowse());
        auto& w = controlsOf(window.get());
        StyleSettings s = coolSettings(CategoryBrowse);
        s.WALLPAPER[CategoryBrowse] = "~tile.bmp";
        s.BACKGROUNDCOLOR[CategoryBrowse] = 0x00FFFF;
        s.LISTCOLOR[CategoryBrowse] = 0xEEEEEE;
        applyStyle(w, CategoryBrowse, s);
        QCOMPARE(w.wallpaper(0), QString("~tile.bmp"));
        // The wallpaper is a child widget named "orvalis-wallpaper", looked up by that name here
        // and in the frame tests.
        QVERIFY(window->findChild<QWidget*>("orvalis-wallpaper"));

        // COLORDEPTH 0 is how every test here switches styling off.
        s.COLORDEPTH = 0;
        applyStyle(w, CategoryBrowse, s);
        QCOMPARE(w.wallpaper(0), QString());
        QCOMPARE(w.background(0), -1);
        QVERIFY(!window->findChild<QWidget*>("orvalis-wallpaper"));
        const int select = w.find("?Select");
        QCOMPARE(w.picture(select + 1000), QString("~cool.wmf"));
        QVERIFY(w.transparent(select));
        QCOMPARE(w.background(w.find("?Browse:1")), 0xEEEEEE);

        // A browse opened while styling is off is plain.
        std::unique_ptr<QWidget> fresh(makeBrowse());
        auto& f = controlsOf(fresh.get());
        // The same depth-0 settings on a fresh browse give nothing at all. This shows that what
        // remains on the first window comes from its earlier pass.
        applyStyle(f, CategoryBrowse, s);
        QCOMPARE(f.wallpaper(0), QString());
        QCOMPARE(f.background(f.find("?Browse:1")), -1);
        QVERIFY(!f.contains(f.find("?Select") + 1000));
        QVERIFY(!f.transparent(f.find("?Select")));
    }

    // The frame's wallpaper shows in its client area rather than behind the area's own colour,
    // and the colour comes back when styling is switched off.
    void frameWallpaperShowsInTheClientArea() {
        // The client area gets a colour of its own first, so the test can tell the wallpaper apart
        // from it and see the exact colour return.
        QMainWindow frame;
        auto* area = new QMdiArea(&frame);
        area->setBackground(QColor(0x8a, 0x95, 0xa3));
        frame.setCentralWidget(area);
        auto& w = controlsOf(&frame);
        StyleSettings s = coolSettings(CategoryFrame);
        s.WALLPAPER[CategoryFrame] = "~tile.bmp";
        applyStyle(w, CategoryFrame, s);
        QVERIFY(frame.findChild<QWidget*>("orvalis-wallpaper"));
        // The area's brush is cleared and its viewport stops filling itself; otherwise the area
        // would paint over the frame's wallpaper.
        QCOMPARE(area->background().style(), Qt::NoBrush);
        QVERIFY(!area->viewport()->autoFillBackground());

        s.COLORDEPTH = 0;
        applyStyle(w, CategoryFrame, s);
        QCOMPARE(area->background().color(), QColor(0x8a, 0x95, 0xa3));
        QVERIFY(area->viewport()->autoFillBackground());
    }

    // A real WindowStyler reacts to focus changes, so the highlight moves from button to button
    // with the keyboard.
    void highlightFollowsTheKeyboard() {
        std::unique_ptr<QWidget> window(makeBrowse());
        auto& w = controlsOf(window.get());
        // The styler takes no settings argument, so the test replaces the global settings and
        // restores the saved copy at the end.
        StyleSettings& global = styleSettings();
        const StyleSettings saved = global;
        global = coolSettings(CategoryBrowse);
        auto* styler = new WindowStyler(window.get(), CategoryBrowse);
        activate(window.get());

        const int list = w.find("?Browse:1"), insert = w.find("?Insert"),
                  change = w.find("?Change"), select = w.find("?Select");
        // Returns the picture file of the button's image, which is how "lit" and "plain" are told
        // apart.
        const auto shows = [&](int button) { return w.picture(button + 1000); };
        // Activation highlights the default button.
        QCOMPARE(styler->highlightedImage(), select + 1000);
        QCOMPARE(shows(select), QString("~blue.bmp"));

        w.widget(list)->setFocus();
        // Tab from the list goes to Insert next. Lighting Insert puts the default button Select
        // back to its plain picture.
        QTest::keyClick(w.widget(list), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.widget(insert));
        QCOMPARE(shows(insert), QString("~blue.bmp"));
        QCOMPARE(shows(select), QString("~cool.wmf"));
        QTest::keyClick(w.widget(insert), Qt::Key_Tab);
        QCOMPARE(shows(change), QString("~blue.bmp"));
        QCOMPARE(shows(insert), QString("~cool.wmf"));
        // lastFocused records the control number, not its image.
        QCOMPARE(styler->lastFocused(), change);

        // Back in the list: the button left is plain again and the default button is lit.
        w.widget(list)->setFocus();
        QCOMPARE(shows(change), QString("~cool.wmf"));
        QCOMPARE(shows(select), QString("~blue.bmp"));
        QCOMPARE(styler->highlightedImage(), select + 1000);

        global = saved;
    }

    // Drives focusHook directly. h carries the highlighted image number, 0 meaning none, and l
    // carries the last focused control.
    void focusHookSteps() {
        std::unique_ptr<QWidget> window(makeBrowse());
        auto& w = controlsOf(window.get());
        StyleSettings s = coolSettings(CategoryBrowse);
        applyStyle(w, CategoryBrowse, s);
        const int list = w.find("?Browse:1"), close = w.find("?Close"), select = w.find("?Select");
        qint32 h = 0, l = 0;

        // Close gaining focus gives h = close + 1000 and l = close.
        focusHook(w, CategoryBrowse, FocusEvent::FocusGained, close, h, l, s);
        QCOMPARE(h, close + 1000);
        QCOMPARE(l, close);
        // Deactivation clears h and puts Close back on its plain picture, but leaves l alone.
        focusHook(w, CategoryBrowse, FocusEvent::Deactivated, 0, h, l, s);
        QCOMPARE(h, 0);
        QCOMPARE(w.picture(close + 1000), QString("~cool.wmf"));
        // A list after a button brings back the default button.
        focusHook(w, CategoryBrowse, FocusEvent::FocusGained, list, h, l, s);
        QCOMPARE(h, select + 1000);
        QCOMPARE(l, list);

        // No default button: nothing is lit.
        w.setDefault(select, false);
        focusHook(w, CategoryBrowse, FocusEvent::Activated, 0, h, l, s);
        QCOMPARE(h, 0);

        // Without a selected picture the hook does nothing at all.
        s.COOLBUTTONSELECTED[CategoryBrowse].clear();
        focusHook(w, CategoryBrowse, FocusEvent::FocusGained, close, h, l, s);
        QCOMPARE(h, 0);
        QCOMPARE(l, list);
    }

    // colourTabs returns the newly current tab control and recolours only that tab and the
    // previous current one, using the active and inactive colours and font colours.
    void threeTabsRecolouredPairwise() {
        std::unique_ptr<QWidget> window(makeForm());
        auto& w = controlsOf(window.get());
        StyleSettings s = plainSettings();
        s.ACTIVETABCOLOR[CategoryForm] = 0xFFFFFF;
        s.INACTIVETABCOLOR[CategoryForm] = 0xC0C0C0;
        s.ACTIVETABFONTCOLOR[CategoryForm] = 0x000080;
        s.INACTIVETABFONTCOLOR[CategoryForm] = 0x404040;
        applyStyle(w, CategoryForm, s);
        const int sheet = w.find("?CurrentTab");
        const int t1 = w.find("?Tab:1"), t2 = w.find("?Tab:2"), t3 = w.find("?Tab:3");
        const auto colours = [&] {
            return QList<qint32>{w.background(t1), w.background(t2), w.background(t3)};
        };
        // Starting from current 0, only the tab found current is painted; applyStyle already gave
        // the other tabs the inactive colour.
        int current = colourTabs(w, CategoryForm, 0, sheet, s);
        QCOMPARE(current, t1);
        QCOMPARE(colours(), (QList<qint32>{0xFFFFFF, 0xC0C0C0, 0xC0C0C0}));
        QCOMPARE(w.textColor(t1), 0x000080);
        QCOMPARE(w.textColor(t2), 0x404040);

        // Index 2 selects the third tab. t2 is neither the old current tab t1 nor the new one t3,
        // so its hand-set 0x123456 survives.
        w.widget<QTabWidget>(sheet)->setCurrentIndex(2);
        w.setBackground(t2, 0x123456); // a tab not involved keeps whatever it has
        current = colourTabs(w, CategoryForm, current, sheet, s);
        QCOMPARE(current, t3);
        QCOMPARE(colours(), (QList<qint32>{0xC0C0C0, 0x123456, 0xFFFFFF}));
        QCOMPARE(w.textColor(t1), 0x404040);
        QCOMPARE(w.textColor(t3), 0x000080);
    }

    // In the returned column, 0 means colourTabs hands back the sheet itself and paints nothing. 1
    // means it returns the selected tab t1, which is painted only when both tab colours are real.
    void tabColouringRules_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("transparentSheet");
        QTest::addColumn<qint32>("inactive");
        QTest::addColumn<qint32>("active");
        QTest::addColumn<int>("returned"); // 0 sheet, 1 selected tab
        QTest::addColumn<qint32>("selectedColour");
        // Styling off and a transparent sheet both return the sheet. Inactive 0 or -1, or active
        // 0, still return t1 but leave it at -1.
        QTest::newRow("styling off")
            << 0 << 0 << qint32(0xC0C0C0) << qint32(0xFFFFFF) << 0 << qint32(-1);
        QTest::newRow("transparent")
            << 3 << 1 << qint32(0xC0C0C0) << qint32(0xFFFFFF) << 0 << qint32(-1);
        QTest::newRow("inactive 0") << 3 << 0 << qint32(0) << qint32(0xFFFFFF) << 1 << qint32(-1);
        QTest::newRow("inactive -1") << 3 << 0 << qint32(-1) << qint32(0xFFFFFF) << 1 << qint32(-1);
        QTest::newRow("active 0") << 3 << 0 << qint32(0xC0C0C0) << qint32(0) << 1 << qint32(-1);
        QTest::newRow("coloured") << 3 << 0 << qint32(0xC0C0C0) << qint32(0xFFFFFF) << 1
                                  << qint32(0xFFFFFF);
    }
    void tabColouringRules() {
        QFETCH(int, depth);
        QFETCH(int, transparentSheet);
        QFETCH(qint32, inactive);
        QFETCH(qint32, active);
        QFETCH(int, returned);
        QFETCH(qint32, selectedColour);
        std::unique_ptr<QWidget> window(makeForm());
        auto& w = controlsOf(window.get());
        StyleSettings s = plainSettings();
        s.COLORDEPTH = depth;
        s.TRANSPARENTSHEET[CategoryForm] = quint8(transparentSheet);
        s.INACTIVETABCOLOR[CategoryForm] = inactive;
        s.ACTIVETABCOLOR[CategoryForm] = active;
        const int sheet = w.find("?CurrentTab"), t1 = w.find("?Tab:1");
        // applyStyle is not called first, so t1 keeps -1 unless colourTabs itself paints it.
        QCOMPARE(colourTabs(w, CategoryForm, 0, sheet, s), returned ? t1 : sheet);
        QCOMPARE(w.background(t1), selectedColour);
    }

    // Shown tabs and the sheet take the inactive colour. A sheet with a hidden tab bar takes the
    // active colour. Inactive 0 leaves both at -1, and a transparent sheet also leaves them at -1
    // while making its tabs transparent.
    void sheetsAndTabsWhenStyled_data() {
        QTest::addColumn<int>("transparentSheet");
        QTest::addColumn<bool>("showsTabs");
        QTest::addColumn<qint32>("inactive");
        QTest::addColumn<qint32>("tabColour");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("tabs shown") << 0 << true << qint32(0xC0C0C0) << qint32(0xC0C0C0) << false;
        QTest::newRow("wizard sheet")
            << 0 << false << qint32(0xC0C0C0) << qint32(0xFFFFFF) << false;
        QTest::newRow("inactive 0 leaves tabs") << 0 << true << qint32(0) << qint32(-1) << false;
        QTest::newRow("transparent sheet") << 1 << true << qint32(0xC0C0C0) << qint32(-1) << true;
    }
    void sheetsAndTabsWhenStyled() {
        QFETCH(int, transparentSheet);
        QFETCH(bool, showsTabs);
        QFETCH(qint32, inactive);
        QFETCH(qint32, tabColour);
        QFETCH(bool, transparent);
        std::unique_ptr<QWidget> window(makeForm());
        auto& w = controlsOf(window.get());
        const int sheet = w.find("?CurrentTab"), t2 = w.find("?Tab:2");
        // Hiding the tab bar gives the sheet the "wizard sheet" case from the data.
        w.widget<QTabWidget>(sheet)->tabBar()->setHidden(!showsTabs);
        StyleSettings s = plainSettings();
        s.TRANSPARENTSHEET[CategoryForm] = quint8(transparentSheet);
        s.INACTIVETABCOLOR[CategoryForm] = inactive;
        s.ACTIVETABCOLOR[CategoryForm] = 0xFFFFFF;
        applyStyle(w, CategoryForm, s);
        QCOMPARE(w.background(t2), tabColour);
        QCOMPARE(w.background(sheet), tabColour);
        QCOMPARE(w.transparent(t2), transparent);
    }

    // Read-only beats required, which beats the entry colour. A 0 at one level falls to the next,
    // and -1 is applied as it stands. For example, read-only 0 and required 2 with both flags set
    // give 2; all three at 0 leave the preset 77.
    void entryColours_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("required");
        QTest::addColumn<qint32>("readOnlyColour");
        QTest::addColumn<qint32>("requiredColour");
        QTest::addColumn<qint32>("entryColour");
        QTest::addColumn<qint32>("expected");
        QTest::newRow("plain") << false << false << 1 << 2 << 3 << 3;
        QTest::newRow("read-only") << true << false << 1 << 2 << 3 << 1;
        QTest::newRow("required") << false << true << 1 << 2 << 3 << 2;
        QTest::newRow("both: read-only wins") << true << true << 1 << 2 << 3 << 1;
        QTest::newRow("both, read-only 0") << true << true << 0 << 2 << 3 << 2;
        QTest::newRow("read-only 0 falls to entry") << true << false << 0 << 2 << 3 << 3;
        QTest::newRow("read-only -1 is default") << true << false << -1 << 2 << 3 << -1;
        QTest::newRow("all 0 untouched") << true << true << 0 << 0 << 0 << 77;
    }
    void entryColours() {
        QFETCH(bool, readOnly);
        QFETCH(bool, required);
        QFETCH(qint32, readOnlyColour);
        QFETCH(qint32, requiredColour);
        QFETCH(qint32, entryColour);
        QFETCH(qint32, expected);
        std::unique_ptr<QWidget> window(makeForm());
        auto& w = controlsOf(window.get());
        StyleSettings s = plainSettings();
        s.READONLYCOLOR[CategoryForm] = readOnlyColour;
        s.REQUIREDENTRYCOLOR[CategoryForm] = requiredColour;
        s.ENTRYCOLOR[CategoryForm] = entryColour;
        // Every entry-like kind follows the same rule.
        for (const char* label : {"?TAS:TITLE", "?TAS:LEVEL", "?TAS:STATUS", "?TAS:NOTES"}) {
            const int n = w.find(label);
            w.setReadOnly(n, readOnly);
            w.setRequired(n, required);
            // Presetting 77 shows whether applyStyle wrote a colour at all.
            w.setBackground(n, 77);
        }
        applyStyle(w, CategoryForm, s);
        for (const char* label : {"?TAS:TITLE", "?TAS:LEVEL", "?TAS:STATUS", "?TAS:NOTES"})
            QCOMPARE(w.background(w.find(label)), expected);
        // The palette is compared only when a real colour is expected, because -1 has no colour to
        // compare.
        if (expected > 0)
            QCOMPARE(w.widget(w.find("?TAS:TITLE"))->palette().color(QPalette::Base),
                     colorFromValue(expected));
    }

    void labelsChecksAndGroups() {
        std::unique_ptr<QWidget> window(makeForm());
        auto& w = controlsOf(window.get());
        StyleSettings s = plainSettings();
        const int c = CategoryForm;
        s.TEXTFONTCOLOR[c] = 0x0000AA;
        s.ONTABFONTCOLOR[c] = 0x00AA00;
        s.BACKGROUNDCOLOR[c] = 0xDDDDDD;
        s.ACTIVETABCOLOR[c] = 0xEEEEEE;
        s.BUTTONFONTCOLOR[c] = 0x333333;
        applyStyle(w, c, s);

        // A label with its own colour keeps it and stays opaque.
        const int caption = w.find("?Caption");
        QCOMPARE(w.background(caption), 0x804020);
        QVERIFY(!w.transparent(caption));
        QVERIFY(w.widget(caption)->autoFillBackground());
        QCOMPARE(w.textColor(caption), 0xFFFFFF);
        // Labels on a tab take the on-tab colour and show the wallpaper through.
        const int prompt = w.find("?TAS:TITLE:Prompt");
        QVERIFY(w.transparent(prompt));
        QCOMPARE(w.textColor(prompt), 0x00AA00);
        // Check boxes are transparent unless visual styles are on.
        const int mail = w.find("?LOC:MAIL");
        QVERIFY(w.transparent(mail));
        QCOMPARE(w.textColor(mail), 0x00AA00);
        // Groups on a tab take the active tab colour.
        QCOMPARE(w.background(w.find("?Group1")), 0xEEEEEE);
        QCOMPARE(w.textColor(w.find("?LOC:PRIORITY")), 0x00AA00);
        QCOMPARE(w.textColor(w.find("?OK")), 0x333333);
        QCOMPARE(w.background(0), 0xDDDDDD);

        // A fresh form is used, so that the XP setting alone decides the check box's transparency.
        s.XP = 1;
        std::unique_ptr<QWidget> other(makeForm());
        auto& o = controlsOf(other.get());
        applyStyle(o, c, s);
        QVERIFY(!o.transparent(o.find("?LOC:MAIL")));
    }

    // A group that is not on a tab takes the window's background and text colours as they stand,
    // unlike entry colours.
    void groupOffTabAndMinusOne() {
        QWidget window;
        auto& w = controlsOf(&window);
        const int group = w.add(ControlKind::Group, new QGroupBox(&window), "?Group");
        const int check = w.add(ControlKind::Check, new QCheckBox(&window), "?Check", group);
        StyleSettings s = plainSettings();
        s.BACKGROUNDCOLOR[CategoryWindow] = -1;
        s.TEXTFONTCOLOR[CategoryWindow] = 0x0000FF;
        applyStyle(w, CategoryWindow, s);
        QCOMPARE(w.background(group), -1);
        QCOMPARE(w.textColor(group), 0x0000FF);
        QCOMPARE(w.textColor(check), 0x0000FF);
        s.BACKGROUNDCOLOR[CategoryWindow] = 0;
        s.TEXTFONTCOLOR[CategoryWindow] = 0;
        applyStyle(w, CategoryWindow, s);
        // Here 0 is written like any other colour, while the entry rules treat 0 as "fall
        // through".
        QCOMPARE(w.background(group), 0); // 0 is black here, not "leave alone"
        QCOMPARE(w.textColor(check), 0);
    }

    // A radio button carrying an icon gets a picture and turns transparent even though COOLBUTTONS
    // is 0 for its category.
    void checkWithIconIsCoolWhateverTheSetting() {
        QWidget window;
        auto& w = controlsOf(&window);
        const int option = w.add(ControlKind::Option, new QGroupBox(&window), "?Option");
        auto* radio = new QRadioButton(w.widget(option));
        radio->setIcon(QIcon(loadImage("~blue.bmp")));
        const int n = w.add(ControlKind::Radio, radio, "?Radio", option);
        StyleSettings s = coolSettings(CategoryWindow);
        s.COOLBUTTONS[CategoryWindow] = 0;
        applyStyle(w, CategoryWindow, s);
        QVERIFY(w.transparent(n));
        QCOMPARE(w.kind(n + 1000), ControlKind::Image);
        // In the control table the picture's parent is 0, the option box's own parent, while as a
        // widget it lives inside the option box.
        QCOMPARE(w.parent(n + 1000), 0); // the option box's parent
        QCOMPARE(w.widget(n + 1000)->parentWidget(), w.widget(option));
    }

    // With flat buttons and no cool buttons, a button becomes flat and transparent and gets no
    // picture. Its cursor is set through Qt, which WA_SetCursor records.
    void buttonsFlatAndCursor() {
        std::unique_ptr<QWidget> window(makeBrowse());
        auto& w = controlsOf(window.get());
        StyleSettings s = plainSettings();
        s.FLATBUTTONS[CategoryBrowse] = 1;
        s.BUTTONCURSOR[CategoryBrowse] = "~hand.cur";
        applyStyle(w, CategoryBrowse, s);
        const int insert = w.find("?Insert");
        QVERIFY(w.flat(insert));
        QVERIFY(w.transparent(insert)); // transparent follows flat without cool buttons
        QCOMPARE(w.cursor(insert), QString("~hand.cur"));
        QVERIFY(w.widget(insert)->testAttribute(Qt::WA_SetCursor));
        QVERIFY(!w.contains(insert + 1000));
    }

    // The frame keeps its own background at -1 even with a colour set, and its toolbar gets the
    // toolbar wallpaper. Type 2 compares equal to WallpaperTiled.
    void frameKeepsItsBackgroundAndStylesItsToolbar() {
        std::unique_ptr<QMainWindow> frame(makeFrame());
        auto& w = controlsOf(frame.get());
        StyleSettings s = plainSettings();
        for (int c : {int(CategoryFrame), int(CategoryBrowse)}) {
            s.BACKGROUNDCOLOR[c] = 0x0000FF;
            s.FLATBUTTONS[c] = 1;
            s.BUTTONCURSOR[c] = "~hand.cur";
            s.BUTTONFONTCOLOR[c] = 0x00FF00;
            s.TEXTFONTCOLOR[c] = 0xFF0000;
        }
        s.TOOLBARBACKGROUND = "~wood.bmp";
        s.TOOLBARBACKGROUNDTYPE = 2;
        applyStyle(w, CategoryFrame, s);
        const int bar = w.find("?Toolbar1");
        QCOMPARE(w.background(0), -1);
        QCOMPARE(w.wallpaper(bar), QString("~wood.bmp"));
        QCOMPARE(w.wallpaperType(bar), int(WallpaperTiled));
        QVERIFY(w.widget(bar)->findChild<QWidget*>("orvalis-wallpaper"));
        // 3001, 3002 and 3017 are controls on the sample frame's toolbar. They take flat and
        // cursor settings, but their text colour stays -1.
        QVERIFY(w.flat(3001));
        QCOMPARE(w.cursor(3002), QString("~hand.cur"));
        QCOMPARE(w.textColor(3001), -1); // left unchanged on a toolbar
        QVERIFY(w.transparent(3017));
        QCOMPARE(w.textColor(3017), -1);

        // Any other window skips the toolbar's controls, but still has its toolbar papered.
        std::unique_ptr<QMainWindow> other(makeFrame());
        auto& o = controlsOf(other.get());
        // Styling the same frame under the browse category paints the window background and leaves
        // the toolbar's controls alone.
        applyStyle(o, CategoryBrowse, s);
        QCOMPARE(o.background(0), 0x0000FF);
        QVERIFY(!o.flat(3001));
        QCOMPARE(o.cursor(3001), QString());
        QVERIFY(!o.transparent(3017));

        // Switching styling off takes the toolbar wallpaper away.
        s.COLORDEPTH = 0;
        applyStyle(w, CategoryFrame, s);
        QCOMPARE(w.wallpaper(bar), QString());
        QVERIFY(w.flat(3001));
    }

    void restylingReusesPictures() {
        std::unique_ptr<QMainWindow> frame(makeFrame());
        auto& w = controlsOf(frame.get());
        StyleSettings s = coolSettings(CategoryFrame);
        applyStyle(w, CategoryFrame, s);
        // 4001 is the picture for toolbar control 3001 (3001 + 1000). Both the table and the
        // widget tree put it under the toolbar.
        QCOMPARE(w.kind(4001), ControlKind::Image);
        QCOMPARE(w.widget(4001)->parentWidget(), w.widget(w.find("?Toolbar1")));
        QCOMPARE(w.parent(4001), w.find("?Toolbar1"));
        // A second pass with another picture only changes the file; counting labels by name shows
        // no duplicate picture was created.
        s.COOLBUTTON[CategoryFrame] = "~grey.bmp";
        applyStyle(w, CategoryFrame, s);
        QCOMPARE(w.picture(4001), QString("~grey.bmp"));
        QCOMPARE(frame->findChildren<QLabel*>("?TOOLBAR:INSERT:Image").size(), 1);
    }

    void palette256OnlyFor256Colours() {
        // Each depth gets a fresh window, so palette256 can't be left over from a previous pass.
        for (int depth : {1, 2, 3}) {
            QWidget window;
            auto& w = controlsOf(&window);
            StyleSettings s = plainSettings();
            s.COLORDEPTH = depth;
            applyStyle(w, CategoryForm, s);
            QCOMPARE(w.palette256(), depth == 2);
        }
    }

    // The styler keeps each picture's geometry, visibility and enabled state in step with its
    // button.
    void picturesFollowTheirButtons() {
        std::unique_ptr<QWidget> window(makeBrowse());
        auto& w = controlsOf(window.get());
        StyleSettings& global = styleSettings();
        const StyleSettings saved = global;
        global = coolSettings(CategoryBrowse);
        new WindowStyler(window.get(), CategoryBrowse);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->resize(700, 400);
        const int close = w.find("?Close");
        // QTRY_COMPARE polls because the resize relays the buttons out only once events are
        // processed.
        QTRY_COMPARE(w.widget(close + 1000)->geometry(), w.widget(close)->geometry());
        // Hide, show and disable are checked straight away, with no wait, so the picture must
        // follow them without any event loop pass.
        w.widget(close)->hide(); // a browse hiding one of its buttons
        QVERIFY(w.hidden(close + 1000));
        w.widget(close)->show();
        QVERIFY(!w.hidden(close + 1000));
        w.widget(close)->setEnabled(false); // and the picture fades with a disabled button
        QVERIFY(!w.widget(close + 1000)->isEnabled());
        w.widget(close)->setEnabled(true);
        QVERIFY(w.widget(close + 1000)->isEnabled());

        // Realigning by hand after the window moved its controls.
        w.widget(close)->setGeometry(5, 5, 90, 30);
        realignButtonImages(w, global);
        QCOMPARE(w.widget(close + 1000)->geometry(), QRect(5, 5, 90, 30));
        global = saved;
    }

    void badStyleFilesNeverBreakAWindow_data() {
        static const char kJunk[] = "\x00\xff\xfe[\x01=\x02\n\x00\x00]]=";
        // Each row is written to Style.Ini. An empty row instead creates a directory at that path,
        // so the file can't be read.
        QTest::addColumn<QByteArray>("content"); // empty: the style file is a directory
        QTest::newRow("directory") << QByteArray();
        QTest::newRow("binary junk") << QByteArray(kJunk, sizeof kJunk - 1).repeated(500);
        QTest::newRow("not numbers")
            << QByteArray("[Basic3 Browse]\nCoolButtons=yes\nBackGroundColor=red\n"
                          "WallPaperType=tiled\nListColor=0x00FF\nFlatButtons=\n");
        // Values at and past the 32-bit limits, and negatives where colours or switches are
        // expected.
        QTest::newRow("huge and negative")
            << QByteArray("[Basic3 Browse]\nCoolButtons=-255\nBackGroundColor=2147483647\n"
                          "ListColor=-2147483648\nWallPaperType=99999999999\n"
                          "EntryColor=-7\nTextFontColor=4294967296\n");
        QTest::newRow("missing images")
            << QByteArray("[Basic3 Browse]\nCoolButtons=1\nWallPaper=nothere.bmp\nWallPaperType=1\n"
                          "CoolButton=~nothere.wmf\nButtonCursor=nothere.cur\n");
        QTest::newRow("not images")
            << QByteArray("[Basic3 Browse]\nCoolButtons=1\nWallPaper=Style.Ini\n"
                          "CoolButton=Style.Ini\nCoolButtonSelected=.\nButtonCursor=!Style.Ini\n");
        QTest::newRow("very long value")
            << QByteArray("[Basic3 Browse]\nWallPaper=") + QByteArray(100000, 'x') + "\n";
    }
    void badStyleFilesNeverBreakAWindow() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString ini = dir.filePath("Style.Ini");
        if (content.isEmpty()) {
            QVERIFY(QDir().mkdir(ini));
        } else {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        StyleSettings s;
        s.COLORDEPTH = 3;
        s.ININAME = ini;
        s.GRAPHICSPATH = dir.path();
        // The data rows put their keys under a [Basic3 Browse] section to match the set name
        // passed here.
        loadStyleSet(s, "Basic3", false);

        std::unique_ptr<QWidget> window(makeBrowse());
        auto& w = controlsOf(window.get());
        applyStyle(w, CategoryBrowse, s);
        // Every entry point runs on whatever the load produced, and none of them may throw or
        // crash.
        qint32 h = 0, l = 0;
        focusHook(w, CategoryBrowse, FocusEvent::Activated, 0, h, l, s);
        realignButtonImages(w, s);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A non-null grab shows that the window could still be painted.
        QVERIFY(!window->grab().isNull());
        // The window still works: its default button still answers Enter.
        bool pressed = false;
        connect(w.widget<QPushButton>(w.find("?Select")), &QPushButton::clicked,
                [&] { pressed = true; });
        // click() emits clicked directly, so this checks that the styled button is still a working
        // QPushButton.
        w.widget<QPushButton>(w.find("?Select"))->click();
        QVERIFY(pressed);
    }
};

// QTEST_MAIN creates the QApplication and runs every slot. The moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(TestWindowStyle)
#include "tst_windowstyle.moc"
