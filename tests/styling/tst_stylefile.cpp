/*
 * Tests the style functions: the colour depth taken from the display and a profile override, the
 * debug switch and the debug box, how image and cursor names are resolved, the loading of a named
 * style set into StyleSettings for each category, the size limit on style files, the manifest
 * writer, and the completeness of the shipped Style.Ini. Files are written into one temporary
 * directory that lives as long as the test object. test::ScriptedMessages records each message box
 * that is shown and supplies the scripted answers.
 */
#include "styling/StyleFile.h"

#include "runtime/window/WindowEngine.h"
#include "support/ScriptedMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalis;

namespace {

// Truncate lets a later write replace an earlier one. If the open fails, QVERIFY marks the test as
// failed and returns from this helper without writing.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

class TestStyleFile : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString profile() const { return dir_.filePath("profile.ini"); }

private slots:
    // init runs before each test function and each data row, so the profile text of one row can
    // never carry over into the next.
    void init() { QFile::remove(profile()); }

    // The depth follows the total bits, planes times bits with no planes counting as one: up to 4
    // bits gives 1, 8 gives 2, and 16 or more gives 3. For example, 4 planes of 1 bit is 4 bits,
    // so the depth is 1.
    void colourDepth_data() {
        QTest::addColumn<int>("planes");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QByteArray>("profileText");
        QTest::addColumn<int>("depth");
        QTest::newRow("16 colours") << 1 << 4 << QByteArray() << 1;
        QTest::newRow("4 planes of 1 bit") << 4 << 1 << QByteArray() << 1;
        QTest::newRow("256 colours") << 1 << 8 << QByteArray() << 2;
        QTest::newRow("no planes counts as one") << 0 << 8 << QByteArray() << 2;
        QTest::newRow("high colour") << 1 << 16 << QByteArray() << 3;
        QTest::newRow("true colour") << 1 << 32 << QByteArray() << 3;
        // A ColorDepth key in a [Vestoria] section of the profile overrides the depth when it is a
        // positive number, even one above 3. Section and key names are matched without case, while
        // 0, negative and non-numeric values are ignored.
        QTest::newRow("forced to 16 colours")
            << 1 << 32 << QByteArray("[Vestoria]\nColorDepth=1\n") << 1;
        QTest::newRow("names without case")
            << 1 << 32 << QByteArray("[VESTORIA]\ncolordepth=2\n") << 2;
        QTest::newRow("0 changes nothing")
            << 1 << 32 << QByteArray("[Vestoria]\nColorDepth=0\n") << 3;
        QTest::newRow("any positive number taken")
            << 1 << 4 << QByteArray("[Vestoria]\nColorDepth=7\n") << 7;
        QTest::newRow("negative ignored")
            << 1 << 4 << QByteArray("[Vestoria]\nColorDepth=-3\n") << 1;
        QTest::newRow("not a number ignored")
            << 1 << 8 << QByteArray("[Vestoria]\nColorDepth=lots\n") << 2;
        QTest::newRow("other section ignored")
            << 1 << 32 << QByteArray("[project]\nColorDepth=1\n") << 3;
    }
    void colourDepth() {
        QFETCH(int, planes);
        QFETCH(int, bits);
        QFETCH(QByteArray, profileText);
        QFETCH(int, depth);
        // With no profile text no file is written, and init has removed the old one, so the depth
        // comes from planes and bits alone.
        if (!profileText.isEmpty())
            writeFile(profile(), profileText);
        StyleSettings s;
        // The last argument turns the debug box off. debugStopBoxAbortEndsTheProgram passes true
        // to check that box.
        detectColorDepth(s, {planes, bits, 0, 0}, profile(), false);
        QCOMPARE(s.COLORDEPTH, depth);
    }

    void debugSwitch_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("on");
        // The switch is found without regard to case, anywhere inside any argument; "/Debug" alone
        // does not match.
        QTest::newRow("exact") << QStringList{"orvalis", "/DebugVestoria"} << true;
        QTest::newRow("any case") << QStringList{"orvalis", "/debugvestoria"} << true;
        QTest::newRow("inside other text") << QStringList{"orvalis", "x/DEBUGVESTORIAy"} << true;
        QTest::newRow("absent") << QStringList{"orvalis", "/Debug"} << false;
    }
    void debugSwitch() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, on);
        QCOMPARE(hasDebugSwitch(arguments), on);
    }

    void debugStopBoxAbortEndsTheProgram_data() {
        QTest::addColumn<MessageButton>("answer");
        QTest::addColumn<bool>("ended");
        QTest::newRow("abort") << ButtonAbort << true;
        QTest::newRow("ignore") << ButtonIgnore << false;
        QTest::newRow("retry") << ButtonRetry << false;
    }
    void debugStopBoxAbortEndsTheProgram() {
        QFETCH(MessageButton, answer);
        QFETCH(bool, ended);
        test::ScriptedMessages messages;
        messages.answers = {answer};
        bool endedProgram = false;
        // setAbortHandler returns the handler it replaces, and that handler is put back before any
        // QCOMPARE so that a failed check cannot leave the lambda in place.
        auto previous = setAbortHandler([&] { endedProgram = true; });
        StyleSettings s;
        detectColorDepth(s, {1, 8, 256, 18}, profile(), true);
        setAbortHandler(previous);
        QCOMPARE(messages.shown.size(), 1);
        // The text shows the depth worked out as 2 from 1 plane of 8 bits, then the four display
        // values that were passed in. Only Abort calls the abort handler; Ignore and Retry simply
        // go on.
        QCOMPARE(messages.shown[0].text,
                 QString("V2.0 : 32 bit - Color Depth = 2 planes = 1 bits = 8 SizePallette = 256 "
                         "ColorRes = 18"));
        QCOMPARE(messages.shown[0].icon, MessageIcon::Critical);
        QCOMPARE(endedProgram, ended);
    }

    void imageNames_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("resolved");
        // Relative names are joined to the graphics path; for example, "pics/wood.bmp" becomes
        // "/opt/app/pics/wood.bmp". Names starting with "~", a drive, a backslash, a slash or "./"
        // are kept as they are, and an empty name stays empty.
        QTest::newRow("relative") << "wood.bmp"
                                  << "/opt/app/wood.bmp";
        QTest::newRow("relative below") << "pics/wood.bmp"
                                        << "/opt/app/pics/wood.bmp";
        QTest::newRow("carried") << "~wood.bmp"
                                 << "~wood.bmp";
        QTest::newRow("drive") << "D:\\pics\\wood.bmp"
                               << "D:\\pics\\wood.bmp";
        QTest::newRow("backslash root") << "\\pics\\wood.bmp"
                                        << "\\pics\\wood.bmp";
        QTest::newRow("slash root") << "/srv/pics/wood.bmp"
                                    << "/srv/pics/wood.bmp";
        QTest::newRow("dot") << "./wood.bmp"
                             << "./wood.bmp";
        QTest::newRow("empty") << ""
                               << "";
    }
    void imageNames() {
        QFETCH(QString, value);
        QFETCH(QString, resolved);
        QCOMPARE(resolveImageName(value, "/opt/app/"), resolved);
    }

    void cursorNames_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("resolved");
        // A bare cursor name gets a leading "~", so "hand.cur" becomes "~hand.cur"; names already
        // starting with "~", "!" or a blank are kept.
        QTest::newRow("bare") << "hand.cur"
                              << "~hand.cur";
        QTest::newRow("carried") << "~hand.cur"
                                 << "~hand.cur";
        QTest::newRow("bang") << "!hand.cur"
                              << "!hand.cur";
        QTest::newRow("blank") << " hand.cur"
                               << " hand.cur";
        QTest::newRow("empty") << ""
                               << "";
    }
    void cursorNames() {
        QFETCH(QString, value);
        QFETCH(QString, resolved);
        QCOMPARE(resolveCursorName(value), resolved);
    }

    void loadsEveryKeyOfTheSet() {
        const QString ini = dir_.filePath("Style.Ini");
        // Sections are named after the set and the category and are matched without case. The
        // ToolBarBackground key in the Browse section must be ignored.
        writeFile(ini, "[Basic3 Browse]\r\n"
                       "WallPaper=wood.bmp\r\nWallPaperType=2\r\nBackGroundColor=255\r\n"
                       "ActiveTabColor=1\r\nInActiveTabColor=2\r\nEntryColor=3\r\n"
                       "ReadOnlyColor=4\r\nRequiredEntryColor=5\r\nListColor=6\r\n"
                       "FlatButtons=1\r\nCoolButtons=257\r\nTransparentSheet=1\r\n"
                       "ButtonCursor=hand.cur\r\nCoolButton=cool.wmf\r\n"
                       "ActiveTabFontColor=7\r\nInactiveTabFontColor=8\r\n"
                       "ButtonFontColor=9\r\nTextFontColor=10\r\nOnTabFontColor=11\r\n"
                       "ToolBarBackground=ignored.bmp\r\n"
                       "[basic3 frame]\r\n"
                       "toolbarbackground=~wood.bmp\r\ntoolbarbackgroundtype=1\r\n"
                       "CoolButton=~cool.wmf\r\nCoolButtonSelected=blue.bmp\r\n");
        StyleSettings s;
        s.ININAME = ini;
        s.GRAPHICSPATH = "/opt/app";
        // The set name keeps its trailing blanks in SETNAME, yet the "[Basic3 Browse]" section is
        // still found.
        loadStyleSet(s, "Basic3  ", false);

        // A slash is added to the graphics path, so "/opt/app" joins "wood.bmp" as
        // "/opt/app/wood.bmp".
        QCOMPARE(s.GRAPHICSPATH, QString("/opt/app/"));
        QCOMPARE(s.SETNAME, QString("Basic3  "));
        const int b = CategoryBrowse;
        QCOMPARE(s.WALLPAPER[b], QString("/opt/app/wood.bmp"));
        QCOMPARE(s.WALLPAPERTYPE[b], quint8(2));
        QCOMPARE(s.BACKGROUNDCOLOR[b], 255);
        QCOMPARE((QList<qint32>{s.ACTIVETABCOLOR[b], s.INACTIVETABCOLOR[b], s.ENTRYCOLOR[b],
                                s.READONLYCOLOR[b], s.REQUIREDENTRYCOLOR[b], s.LISTCOLOR[b],
                                s.ACTIVETABFONTCOLOR[b], s.INACTIVETABFONTCOLOR[b],
                                s.BUTTONFONTCOLOR[b], s.TEXTFONTCOLOR[b], s.ONTABFONTCOLOR[b]}),
                 (QList<qint32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        QCOMPARE(s.FLATBUTTONS[b], quint8(1));
        QCOMPARE(s.COOLBUTTONS[b], quint8(1)); // a byte keeps the low 8 bits
        QCOMPARE(s.TRANSPARENTSHEET[b], quint8(1));
        QCOMPARE(s.BUTTONCURSOR[b], QString("~hand.cur"));
        // An absent selected picture takes the normal one; each is resolved on its own.
        QCOMPARE(s.COOLBUTTON[b], QString("/opt/app/cool.wmf"));
        QCOMPARE(s.COOLBUTTONSELECTED[b], QString("/opt/app/cool.wmf"));
        // Toolbar keys come from the Frame section only.
        QCOMPARE(s.TOOLBARBACKGROUND, QString("~wood.bmp"));
        QCOMPARE(s.TOOLBARBACKGROUNDTYPE, quint8(1));
        QCOMPARE(s.COOLBUTTON[CategoryFrame], QString("~cool.wmf"));
        // CoolButtonSelected is given for the frame, so it is resolved against the graphics path,
        // while the frame's "~cool.wmf" is kept.
        QCOMPARE(s.COOLBUTTONSELECTED[CategoryFrame], QString("/opt/app/blue.bmp"));

        // A category without a section takes every default.
        const int f = CategoryForm;
        // The form has no section, so its colours take the defaults: 12632256 for the background
        // and tab colours, and -1 for the entry and text colours.
        QCOMPARE(s.WALLPAPER[f], QString());
        QCOMPARE(s.BACKGROUNDCOLOR[f], 12632256);
        QCOMPARE(s.ACTIVETABCOLOR[f], 12632256);
        QCOMPARE(s.INACTIVETABCOLOR[f], 12632256);
        QCOMPARE(s.ENTRYCOLOR[f], -1);
        QCOMPARE(s.TEXTFONTCOLOR[f], -1);
        QCOMPARE(s.COOLBUTTONS[f], quint8(0));
        QCOMPARE(s.BUTTONCURSOR[f], QString());

        // A set without sections (styling switched off: Basic0) resets everything.
        loadStyleSet(s, "Basic0", false);
        QCOMPARE(s.SETNAME, QString("Basic0"));
        // The reset also clears the toolbar keys, which belong to no category.
        QCOMPARE(s.WALLPAPER[b], QString());
        QCOMPARE(s.BACKGROUNDCOLOR[b], 12632256);
        QCOMPARE(s.LISTCOLOR[b], -1);
        QCOMPARE(s.COOLBUTTONS[b], quint8(0));
        QCOMPARE(s.TOOLBARBACKGROUND, QString());
        QCOMPARE(s.TOOLBARBACKGROUNDTYPE, quint8(0));
    }

    // A style file far beyond any real one is refused at once, with a word, for the defaults.
    void hugeStyleFileGivesTheDefaults() {
        test::ScriptedMessages messages;
        const QString ini = dir_.filePath("Style.Ini");
        // The header pushes the file past kMaxStyleFileBytes by its own length, so it is refused
        // even though it holds a valid section.
        writeFile(ini, "[Basic3 Browse]\r\nBackGroundColor=255\r\n" +
                           QByteArray(kMaxStyleFileBytes, ';'));
        StyleSettings s;
        s.ININAME = ini;
        loadStyleSet(s, "Basic3", false);
        QCOMPARE(messages.titles(), QStringList{"Style File Too Large"});
        QVERIFY(messages.shown[0].text.startsWith("The style file " + ini));
        // The file is not read, so the BackGroundColor=255 in it never replaces the default.
        QCOMPARE(s.BACKGROUNDCOLOR[CategoryBrowse], 12632256);
    }

    void emptyGraphicsPathStaysEmpty() {
        StyleSettings s;
        s.ININAME = dir_.filePath("none.ini");
        loadStyleSet(s, "Basic3", false);
        // Unlike "/opt/app", an empty path gets no slash added, so relative names are not turned
        // into root paths.
        QCOMPARE(s.GRAPHICSPATH, QString());
    }

    void debugTraceOfLoading() {
        test::ScriptedMessages messages;
        StyleSettings s;
        s.ININAME = "/nowhere/Style.Ini";
        s.GRAPHICSPATH = "/opt/app/";
        loadStyleSet(s, "Basic3", true);
        // With debug on, three messages come in order: the style file, the current directory and
        // the graphics path. They appear even though the file does not exist.
        QCOMPARE(messages.shown.size(), 3);
        QCOMPARE(messages.shown[0].text, QString("Vestoria using Stylefile - /nowhere/Style.Ini"));
        QCOMPARE(messages.shown[1].text, "The current path is set to " + QDir::currentPath());
        QCOMPARE(messages.shown[2].text, QString("The Graphics path is set to /opt/app/"));
    }

    void manifestWrittenOnceAndFoundAgain() {
        const QString program = dir_.filePath("orvalis");
        const QString manifest = program + ".manifest";
        QFile::remove(manifest);

        StyleSettings s;
        // Without writing, a missing manifest leaves XP at 0 and creates no file.
        writeManifest(s, program, false);
        QCOMPARE(s.XP, quint8(0));
        QVERIFY(!QFile::exists(manifest));

        // The trailing blanks are dropped from the program name, so the file is still
        // "orvalis.manifest".
        writeManifest(s, program + "  ", true);
        QCOMPARE(s.XP, quint8(1));
        QFile file(manifest);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        file.close();
        // There are 22 lines, each ending in CRLF, so a split on '\n' leaves "\r" at the end of
        // each line and an empty last piece.
        QCOMPARE(text.count("\r\n"), 22);
        QVERIFY(text.endsWith("</assembly>\r\n"));
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines[0], QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                      "\r"));
        QCOMPARE(lines[3], QByteArray("    version=\"1.0.0.0\"\r"));
        QVERIFY(lines[5].startsWith("    name=\""));
        QVERIFY(lines[16].startsWith("            publicKeyToken=\""));
        QCOMPARE(lines[18], QByteArray("        />\r"));
        QCOMPARE(text.count('\n'), 22);

        // Found again on the next start, and never replaced.
        writeFile(manifest, "kept");
        StyleSettings next;
        writeManifest(next, program, false);
        QCOMPARE(next.XP, quint8(1));
        writeManifest(next, program, true);
        // The same QFile is reopened; it was closed above, so the open succeeds.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    }

    void manifestWriteErrorsAreSilent() {
        StyleSettings s;
        writeManifest(s, "/nonexistent-directory/orvalis", true);
        // XP is still set to 1 when the manifest cannot be created.
        QCOMPARE(s.XP, quint8(1));
    }

    void shippedStyleFileIsComplete() {
        const QString ini = qEnvironmentVariable("ORVALIS_TEST_SOURCE") + "/styling/Style.Ini";
        QVERIFY(QFile::exists(ini));
        for (const QString set : {"Basic1", "Basic2", "Basic3"}) {
            StyleSettings s;
            s.ININAME = ini;
            s.GRAPHICSPATH = "/nowhere";
            loadStyleSet(s, set, false);
            // Categories run from 1 to CategoryCount inclusive, so the per-category arrays are
            // indexed from 1.
            for (int c = 1; c <= CategoryCount; ++c) {
                for (const QString& image : {s.WALLPAPER[c], s.COOLBUTTON[c],
                                             s.COOLBUTTONSELECTED[c], s.TOOLBARBACKGROUND})
                    if (!image.isEmpty())
                        QVERIFY2(!loadImage(image).isNull(), qPrintable(set + ": " + image));
                QCursor cursor;
                if (!s.BUTTONCURSOR[c].isEmpty())
                    QVERIFY2(loadCursor(s.BUTTONCURSOR[c], &cursor), qPrintable(s.BUTTONCURSOR[c]));
                // Every category is written out, so nothing falls back to the grey default.
                QVERIFY2(s.ENTRYCOLOR[c] != -1, qPrintable(set + " " + categoryName(c)));
            }
            // Of the shipped sets, only Basic1 leaves cool buttons off for forms.
            QCOMPARE(s.COOLBUTTONS[CategoryForm], quint8(set == "Basic1" ? 0 : 1));
        }
    }
};

QTEST_MAIN(TestStyleFile)
#include "tst_stylefile.moc"
