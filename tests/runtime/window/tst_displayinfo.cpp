/*
 * Checks that DisplayInfo::forDepth turns a colour depth into one plane, a bit count and a palette
 * size, and that primaryScreen reports the primary screen's depth. QTEST_MAIN is used because
 * reading the screen needs a GUI application.
 */
#include "runtime/window/DisplayInfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace orvalis;

class TestDisplayInfo : public QObject {
    Q_OBJECT
private slots:
    void displayDepths_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("bitsPerPixel");
        QTest::addColumn<int>("paletteSize");
        QTest::newRow("monochrome") << 1 << 1 << 2;
        QTest::newRow("16 colours") << 4 << 4 << 16;
        QTest::newRow("256 colours") << 8 << 8 << 256;
        QTest::newRow("high colour") << 16 << 16 << 0;
        QTest::newRow("true colour") << 32 << 32 << 0;
        // A depth of zero or below falls back to 32 bits; the palette holds two to the power of
        // the depth up to 8 bits, and is 0 above that.
        QTest::newRow("unknown") << 0 << 32 << 0;
        QTest::newRow("nonsense") << -8 << 32 << 0;
    }
    void displayDepths() {
        QFETCH(int, depth);
        QFETCH(int, bitsPerPixel);
        QFETCH(int, paletteSize);
        const DisplayInfo info = DisplayInfo::forDepth(depth);
        QCOMPARE(info.planes, 1);
        QCOMPARE(info.bitsPerPixel, bitsPerPixel);
        QCOMPARE(info.colorBits(), bitsPerPixel);
        QCOMPARE(info.paletteSize, paletteSize);
        QVERIFY(info.colorResolution > 0 && info.colorResolution <= 24);

        DisplayInfo noPlanes = info;
        noPlanes.planes = 0;
        // colorBits still equals bitsPerPixel with zero planes, so a missing plane count does not
        // zero the result.
        QCOMPARE(noPlanes.colorBits(), bitsPerPixel);
    }

    void primaryScreenDepth() {
        const DisplayInfo info = DisplayInfo::primaryScreen();
        QCOMPARE(info.bitsPerPixel, QGuiApplication::primaryScreen()->depth());
        QCOMPARE(info.planes, 1);
    }
};

QTEST_MAIN(TestDisplayInfo)
#include "tst_displayinfo.moc"
