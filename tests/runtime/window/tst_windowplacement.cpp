/*
 * Tests how window placements are read from and written to an INI section and fitted to the
 * available screens. Data rows write a section into one temporary project file, apply it to a
 * fresh top-level widget, and compare the restored flag, the maximised state and the geometry. A
 * round trip saves a window, saves it again maximised, and restores it into another widget. An MDI
 * case restores and saves through a child's inner widget inside a fixed-size area, and fitted() is
 * checked against a two-screen layout of plain rectangles. Expected rectangles near an edge are
 * computed from the primary screen's available area, so they hold on any display.
 */
#include "runtime/IniFile.h"
#include "runtime/window/WindowPlacement.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace orvalis;

namespace {

// Opening with WriteOnly truncates, so each row's file holds only that row's bytes. A failing
// QVERIFY here returns from this helper only, and the caller goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The primary screen's available geometry is the bound that the edge rows are clamped against.
QRect screenArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Where a window starts before anything is restored.
const QRect initial(50, 60, 200, 150);

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT
private:
    // One directory lasts as long as the test object, so every test and data row shares the same
    // project.INI path.
    QTemporaryDir m_dir;
    QString iniPath() const { return m_dir.filePath("project.INI"); }

private slots:
    // Each row gives the bytes of the [BrowseProject] section, whether restore() should succeed,
    // and the expected geometry. For a maximised window that geometry is the normal one.
    void restoreTopLevel_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("maximized");

        const QRect screen = screenArea();
        QTest::newRow("stored placement")
            << QByteArray("Maximize=No\nXPos=10\nYPos=20\nWidth=300\nHeight=250\n") << true
            << QRect(10, 20, 300, 250) << false;
        QTest::newRow("no Maximize entry: nothing restored")
            << QByteArray("XPos=10\nYPos=20\nWidth=300\nHeight=250\n") << false << initial << false;
        QTest::newRow("Maximize alone keeps the placement")
            << QByteArray("Maximize=No\n") << true << initial << false;
        QTest::newRow("maximised") << QByteArray("maximize=yes\nXPos=10\nYPos=20\n") << true
                                   << QRect(10, 20, 200, 150) << true;
        // "left", the empty YPos and "wide" do not parse, so x 50, y 60 and width 200 stay from
        // the initial rectangle. Only Height 40 is taken.
        QTest::newRow("unreadable numbers keep the current ones")
            << QByteArray("Maximize=No\nXPos=left\nYPos=\nWidth=wide\nHeight=40\n") << true
            << QRect(50, 60, 200, 40) << false;
        // The window moves back until its edges meet the screen's right and bottom. QRect::right()
        // is x + width - 1, so a 100-wide window ends there when x = right() - 99.
        QTest::newRow("off to the right and below")
            << QByteArray("Maximize=No\nXPos=30000\nYPos=30000\nWidth=100\nHeight=80\n") << true
            << QRect(screen.right() - 99, screen.bottom() - 79, 100, 80) << false;
        QTest::newRow("off to the left and above")
            << QByteArray("Maximize=No\nXPos=-5000\nYPos=-1\nWidth=100\nHeight=80\n") << true
            << QRect(screen.left(), screen.top(), 100, 80) << false;
        // Only the coordinate that leaves the screen changes: x -50 becomes screen.left(), and y
        // 10 stays.
        QTest::newRow("partly off")
            << QByteArray("Maximize=No\nXPos=-50\nYPos=10\nWidth=100\nHeight=80\n") << true
            << QRect(screen.left(), 10, 100, 80) << false;
        // Width 0 and height -300 are not sizes, so 200x150 stays, while the positions 0, 0 are
        // taken.
        QTest::newRow("zero and negative sizes keep the current size")
            << QByteArray("Maximize=No\nXPos=0\nYPos=0\nWidth=0\nHeight=-300\n") << true
            << QRect(0, 0, 200, 150) << false;
        // Width INT_MAX and height 99999 shrink to the available area, which the window then fills
        // exactly.
        QTest::newRow("huge size shrinks to the screen")
            << QByteArray("Maximize=No\nXPos=0\nYPos=0\nWidth=2147483647\nHeight=99999\n") << true
            << screen << false;
        // All int limits at once: height INT_MIN keeps 150, width INT_MAX shrinks to the screen's
        // width, x INT_MIN goes to left() and y INT_MAX to bottom() - 149.
        QTest::newRow("extreme numbers")
            << QByteArray("Maximize=No\nXPos=-2147483648\nYPos=2147483647\n"
                          "Width=2147483647\nHeight=-2147483648\n")
            << true << QRect(screen.left(), screen.bottom() - 149, screen.width(), 150) << false;
    }
    void restoreTopLevel() {
        QFETCH(QByteArray, section);
        QFETCH(bool, restored);
        QFETCH(QRect, geometry);
        QFETCH(bool, maximized);
        // An earlier [Other] section carries Maximize=Yes, and it must not count for the section
        // asked for. That section is asked for in lower case, so the match ignores case.
        writeBytes(iniPath(), "[Other]\nMaximize=Yes\n[BrowseProject]\n" + section);
        QWidget window;
        window.setGeometry(initial);
        // restore() reports whether the section held a Maximize entry. Without one it returns
        // false and keeps the initial geometry, even with the other entries present.
        QCOMPARE(WindowPlacement::restore(IniFile(iniPath()), "browseproject", &window), restored);
        QCOMPARE(window.isMaximized(), maximized);
        // A maximised widget's geometry is the screen's, so the placement restored beneath it is
        // read from normalGeometry().
        QCOMPARE(maximized ? window.normalGeometry() : window.geometry(), geometry);
    }

    void saveAndRestoreTopLevel() {
        // The restoreTopLevel rows leave their file at this path. Without this remove, the ini
        // would start with their sections.
        QFile::remove(iniPath());
        IniFile ini(iniPath());
        QWidget window;
        window.setGeometry(30, 40, 320, 210);
        window.show();
        // The geometry is read only once the window system has exposed the window, because it may
        // place the window differently from the request.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(WindowPlacement::save(ini, "Main", &window));
        QCOMPARE(ini.readString("Main", "Maximize"), QString("No"));
        // This is the geometry read back after showing, not the 30, 40, 320, 210 that was asked
        // for.
        const QRect saved = window.geometry();
        QCOMPARE(ini.readInt("Main", "XPos", -1), saved.x());
        QCOMPARE(ini.readInt("Main", "Width", -1), saved.width());

        window.showMaximized();
        // Maximising happens asynchronously, so QTRY polls until the state arrives.
        QTRY_VERIFY(window.isMaximized());
        QVERIFY(WindowPlacement::save(ini, "Main", &window));
        QCOMPARE(ini.readString("Main", "Maximize"), QString("Yes"));
        QCOMPARE(ini.readInt("Main", "Width", -1),
                 saved.width()); // the normal size, not the screen's

        // restore() runs on a hidden widget, which becomes maximised once shown. showNormal() must
        // then land on the normal geometry saved earlier.
        QWidget again;
        again.setGeometry(initial);
        QVERIFY(WindowPlacement::restore(ini, "Main", &again));
        again.show();
        QTRY_VERIFY(again.isMaximized());
        again.showNormal();
        QTRY_COMPARE(again.geometry(), saved);
    }

    // The area is 400x300, so each row's rectangle is clamped inside 0, 0, 400, 300 rather than to
    // the screen.
    void mdiChild_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("inside") << QByteArray(
                                       "Maximize=No\nXPos=20\nYPos=30\nWidth=150\nHeight=100\n")
                                << QRect(20, 30, 150, 100) << false;
        // XPos 700 puts a 150-wide child past the area, so it moves to 400 - 150 = 250, and YPos
        // -40 moves to 0.
        QTest::newRow("outside the area")
            << QByteArray("Maximize=No\nXPos=700\nYPos=-40\nWidth=150\nHeight=100\n")
            << QRect(250, 0, 150, 100) << false;
        // A 1000x1000 request shrinks to the area's 400x300 at 0, 0.
        QTest::newRow("larger than the area")
            << QByteArray("Maximize=No\nXPos=10\nYPos=10\nWidth=1000\nHeight=1000\n")
            << QRect(0, 0, 400, 300) << false;
        QTest::newRow("maximised")
            << QByteArray("Maximize=Yes\nXPos=20\nYPos=30\nWidth=150\nHeight=100\n")
            << QRect(20, 30, 150, 100) << true;
    }
    void mdiChild() {
        QFETCH(QByteArray, section);
        QFETCH(QRect, geometry);
        QFETCH(bool, maximized);
        writeBytes(iniPath(), "[UpdateTasks]\n" + section);
        QMdiArea area;
        // No frame and no scroll bars leave a viewport of exactly 400x300. The comparison below
        // confirms this before any expectation depends on it.
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCOMPARE(area.viewport()->size(), QSize(400, 300));
        auto* form = new QLabel("form");
        QMdiSubWindow* sub = area.addSubWindow(form);
        sub->show();

        // The window procedure hands over its own widget, not the MDI frame around it.
        IniFile ini(iniPath());
        QVERIFY(WindowPlacement::restore(ini, "UpdateTasks", form));
        // The result is read from the sub-window: restore() placed the frame around the label, not
        // the label itself.
        QCOMPARE(sub->isMaximized(), maximized);
        // Maximised, the child fills the whole area, and showNormal() then exposes the stored
        // normal placement.
        if (maximized) {
            QCOMPARE(sub->geometry(), QRect(0, 0, 400, 300));
            sub->showNormal();
        }
        QCOMPARE(sub->geometry(), geometry);

        // Saving through the inner widget writes the frame's geometry, the one just compared.
        QVERIFY(WindowPlacement::save(ini, "UpdateTasks", form));
        QCOMPARE(ini.readInt("UpdateTasks", "XPos", -1), geometry.x());
        QCOMPARE(ini.readInt("UpdateTasks", "Height", -1), geometry.height());

        // Maximised, the child keeps the normal placement stored before.
        sub->showMaximized();
        // This time the frame itself is passed instead of the label, and it is accepted just the
        // same.
        QVERIFY(WindowPlacement::save(ini, "UpdateTasks", sub));
        QCOMPARE(ini.readString("UpdateTasks", "Maximize"), QString("Yes"));
        QCOMPARE(ini.readInt("UpdateTasks", "Width", -1), geometry.width());
    }

    // The primary screen is 1024x768 at the origin and the second is 1280x1024 starting at x 1024.
    // The minimum size is 40x30.
    void fitted_data() {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("expected");
        // Two screens side by side, the primary on the left.
        QTest::newRow("on the second screen")
            << QRect(1100, 100, 300, 200) << QRect(1100, 100, 300, 200);
        // This rectangle spans x 950 to 1249: 74 columns fall on the primary and 226 on the
        // second. The second wins, and x moves to its left edge, 1024.
        QTest::newRow("mostly on the second")
            << QRect(950, 100, 300, 200) << QRect(1024, 100, 300, 200);
        // Spanning 800 to 1099 puts 224 columns on the primary and 76 on the second. The primary
        // wins, and x becomes 1024 - 300 = 724 so that the right edge fits.
        QTest::newRow("mostly on the primary")
            << QRect(800, 100, 300, 200) << QRect(724, 100, 300, 200);
        // A rectangle touching neither screen goes to the primary, pushed inside its bottom right:
        // x 1024 - 300 = 724 and y 768 - 200 = 568.
        QTest::newRow("below both: primary")
            << QRect(1500, 5000, 300, 200) << QRect(724, 568, 300, 200);
        // A 3000x3000 request shrinks to the second screen's 1280x1024 and moves to its corner.
        QTest::newRow("larger than the second")
            << QRect(1100, 0, 3000, 3000) << QRect(1024, 0, 1280, 1024);
        // A 5x5 request grows to the 40x30 minimum and keeps its position.
        QTest::newRow("below the minimum") << QRect(10, 10, 5, 5) << QRect(10, 10, 40, 30);
    }
    void fitted() {
        QFETCH(QRect, wanted);
        QFETCH(QRect, expected);
        const QList<QRect> screens{QRect(0, 0, 1024, 768), QRect(1024, 0, 1280, 1024)};
        QCOMPARE(WindowPlacement::fitted(wanted, screens, QSize(40, 30)), expected);
        // With no screens at all, the two-argument form returns the request unchanged.
        QCOMPARE(WindowPlacement::fitted(wanted, {}), wanted);
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
