/*
 * Exercises IniFile, which reads and edits a sectioned key=value text file in place. Tests write
 * raw bytes into a temporary directory, open an IniFile on the path, then check reads or compare
 * the file byte for byte after a write. Reading must cope with case-blind names, quotes, comments,
 * several encodings, junk and missing files. Writing must keep untouched lines, spelling, line
 * ends and encoding, and refuse text that would break the structure. No write may lose keys set by
 * another object or thread, and one object must notice when the file changes underneath it.
 */
#include "runtime/IniFile.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <limits>

using namespace orvalis;

namespace {

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed open records a test failure and returns from this helper only; the calling test
    // goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A literal with NUL bytes inside, taken whole.
template <qsizetype N> QByteArray literal(const char (&text)[N]) {
    // N counts the NUL the compiler appends, so N - 1 keeps every byte of the literal, embedded
    // NULs included, which a char* constructor would stop at.
    return QByteArray(text, N - 1);
}

// A file that cannot be opened reads as empty bytes, so a missing file compares equal to an empty
// QByteArray.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT
private:
    // One temporary directory serves every test; each test that uses test.ini writes or removes it
    // first, so none depends on what an earlier test left.
    QTemporaryDir m_dir;
    QString file(const QString& name = "test.ini") const { return m_dir.filePath(name); }

private slots:
    void readString_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Two sections share the key XPos, so the rows below can show that a lookup stays inside
        // the named section.
        const QByteArray basic = "[Main]\nXPos=10\nTitle=Hello world\n\n[Other]\nXPos=99\n";
        QTest::newRow("plain") << basic << "Main"
                               << "XPos"
                               << "10";
        QTest::newRow("second section") << basic << "Other"
                                        << "XPos"
                                        << "99";
        // Section and key names match regardless of case.
        QTest::newRow("names without case") << basic << "mAIN"
                                            << "xpos"
                                            << "10";
        QTest::newRow("missing key") << basic << "Main"
                                     << "YPos"
                                     << "<def>";
        QTest::newRow("missing section") << basic << "Nowhere"
                                         << "XPos"
                                         << "<def>";
        // Title exists only in Main, so asking for it under Other gets the default; a section ends
        // at the next header.
        QTest::newRow("key of another section") << basic << "Other"
                                                << "Title"
                                                << "<def>";
        // Blanks and tabs around the section name, the key and the value are dropped, while the
        // blank inside the value stays.
        QTest::newRow("blanks trimmed") << QByteArray("[ S ]\n  Key \t=  a b  \n") << "S"
                                        << "Key"
                                        << "a b";
        // A value wrapped in a pair of double quotes loses the quotes but keeps the blanks inside
        // them, which is how padded values survive trimming.
        QTest::newRow("quotes removed") << QByteArray("[S]\nK=\"  spaced  \"\n") << "S"
                                        << "K"
                                        << "  spaced  ";
        // Quotes are stripped only as a matched pair, so an opening quote alone, or a value made
        // of one quote, comes back unchanged.
        QTest::newRow("one quote kept") << QByteArray("[S]\nK=\"open\n") << "S"
                                        << "K"
                                        << "\"open";
        QTest::newRow("lone quote kept") << QByteArray("[S]\nK=\"\n") << "S"
                                         << "K"
                                         << "\"";
        // Only the first '=' splits key from value; later '=' and ';' belong to the value.
        QTest::newRow("text after first equals") << QByteArray("[S]\nK=a=b;c\n") << "S"
                                                 << "K"
                                                 << "a=b;c";
        // An empty value counts as present: the default is not returned and hasKey is true.
        QTest::newRow("empty value is a value") << QByteArray("[S]\nK=\n") << "S"
                                                << "K"
                                                << "";
        // A line whose first non-blank character is ';' is a comment, even when it looks like a
        // key.
        QTest::newRow("comment line") << QByteArray("[S]\n;K=1\n  ; K=2\n") << "S"
                                      << "K"
                                      << "<def>";
        // When a key repeats, in another case or under a second header for the same section, the
        // first occurrence is the one read.
        QTest::newRow("first duplicate wins") << QByteArray("[S]\nK=1\nk=2\n[s]\nK=3\n") << "S"
                                              << "K"
                                              << "1";
        // CR LF ends are read like LF, and no CR is left on the value.
        QTest::newRow("CR LF") << QByteArray("[S]\r\nK=v\r\nL=w\r\n") << "S"
                               << "K"
                               << "v";
        QTest::newRow("no final line end") << QByteArray("[S]\nK=last") << "S"
                                           << "K"
                                           << "last";
        // Lines before the first header belong to no section and are never found.
        QTest::newRow("key before any section") << QByteArray("K=orphan\n[S]\n") << "S"
                                                << "K"
                                                << "<def>";
        // A header missing its closing bracket still opens the section.
        QTest::newRow("header without bracket") << QByteArray("[S\nK=v\n") << "S"
                                                << "K"
                                                << "v";
        QTest::newRow("UTF-8") << QByteArray("[S]\nK=caf\xC3\xA9\n") << "S"
                               << "K" << QString::fromUtf8("caf\xC3\xA9");
        // The byte E9 alone is not valid UTF-8, so the file is read as Latin-1 and yields the same
        // text the UTF-8 row expects.
        QTest::newRow("Latin-1 fallback") << QByteArray("[S]\nK=caf\xE9\n") << "S"
                                          << "K" << QString::fromUtf8("caf\xC3\xA9");
        QTest::newRow("UTF-8 byte order mark") << QByteArray("\xEF\xBB\xBF[S]\nK=v\n") << "S"
                                               << "K"
                                               << "v";
        // FF FE marks little-endian UTF-16, where each ASCII character is followed by a zero byte;
        // literal() keeps those zeros.
        QTest::newRow("UTF-16 with byte order mark")
            << literal("\xFF\xFE[\0S\0]\0\n\0K\0=\0v\0\n\0") << "S"
            << "K"
            << "v";
        // Lines of binary junk before the first header, including FF FE away from the start, are
        // skipped without stopping the read.
        QTest::newRow("binary junk before")
            << literal("\x01\x02\xFF\xFE\x80garbage\n\x7F\x00\x00\n[S]\nK=v\n") << "S"
            << "K"
            << "v";
        // A NUL byte cuts the line there, so the value is only what precedes it.
        QTest::newRow("NUL ends the line") << literal("[S]\nK=v\0junk\nL=w\n") << "S"
                                           << "K"
                                           << "v";
        // Lines with no '=' or with nothing before it are not keys and do not disturb the key that
        // follows.
        QTest::newRow("lines without equals") << QByteArray("[S]\nnonsense\n=nokey\nK=v\n") << "S"
                                              << "K"
                                              << "v";
        // A 300000-character line must not keep the following key from being read.
        QTest::newRow("very long line")
            << QByteArray("[S]\nJunk=" + QByteArray(300000, 'x') + "\nK=v\n") << "S"
            << "K"
            << "v";
    }
    void readString() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeBytes(file(), content);
        const IniFile ini(file());
        QCOMPARE(ini.readString(section, key, "<def>"), expected);
        // In every row the value differs from "<def>" exactly when the key exists, so the same
        // data also checks hasKey.
        QCOMPARE(ini.hasKey(section, key), expected != "<def>");
    }

    void missingOrUnusableFile_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("no such file") << file("absent.ini");
        QTest::newRow("no such directory") << file("absent/dir/x.ini");
        // A directory and an empty path behave like a missing file: every read gives its default
        // and no section or key exists.
        QTest::newRow("a directory") << m_dir.path();
        QTest::newRow("empty path") << QString();
    }
    void missingOrUnusableFile() {
        QFETCH(QString, path);
        const IniFile ini(path);
        QCOMPARE(ini.readString("S", "K", "d"), QString("d"));
        QCOMPARE(ini.readInt("S", "K", -3), -3);
        QVERIFY(!ini.hasSection("S"));
        QVERIFY(!ini.hasKey("S", "K"));
    }

    void randomBytesNeverCrash() {
        // The fixed seed gives the same 50 files on each run, so a failure can be repeated.
        QRandomGenerator random(20030310);
        const IniFile ini(file());
        for (int round = 0; round < 50; ++round) {
            QByteArray bytes(random.bounded(1, 4000), '\0');
            for (char& byte : bytes) {
                // Plenty of structure characters so that sections and keys do turn up.
                static const char structure[] = "[]=;\"\r\n S";
                // About one byte in three comes from the structure list; bounded(10) can also pick
                // index 9, the array's terminating NUL.
                byte = random.bounded(3) == 0 ? structure[random.bounded(10)]
                                              : char(random.bounded(256));
            }
            writeBytes(file(), bytes);
            // These results are not checked; the reads only have to return on any bytes.
            ini.readString("S", "K");
            ini.readInt("S", "K", 0);
            ini.hasSection("S");
            IniFile writable(file());
            // Whatever the bytes, the write must succeed and the value must read back, so even a
            // damaged file must end up holding a findable entry.
            QVERIFY(writable.writeString("S", "K", "v"));
            QCOMPARE(writable.readString("S", "K"), QString("v"));
        }
    }

    void sectionPresence() {
        // A header with no keys under it still counts as a section, and is found regardless of
        // case.
        writeBytes(file(), "[Empty]\n[Full]\nK=1\n");
        const IniFile ini(file());
        QVERIFY(ini.hasSection("empty"));
        QVERIFY(ini.hasSection("FULL"));
        QVERIFY(!ini.hasSection("Missing"));
        QVERIFY(!ini.hasKey("Empty", "K"));
    }

    void readInt_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint32>("expected");
        const qint32 max = std::numeric_limits<qint32>::max();
        const qint32 min = std::numeric_limits<qint32>::min();
        QTest::newRow("plain") << "42" << 42;
        QTest::newRow("negative") << "-42" << -42;
        QTest::newRow("plus sign") << "+5" << 5;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("leading zeros") << "007" << 7;
        // The number comes from the leading digits and stops at the first other character: "12abc"
        // is 12, "3.9" is 3 and "0x10" is 0.
        QTest::newRow("trailing junk") << "12abc" << 12;
        QTest::newRow("decimal point") << "3.9" << 3;
        QTest::newRow("hex is not read as hex") << "0x10" << 0;
        // Quotes are removed before the number is read.
        QTest::newRow("quoted") << "\"15\"" << 15;
        // With no digit after an optional sign the default, -1 here, is returned; a blank between
        // sign and digit also leaves no number.
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("sign alone") << "-" << -1;
        QTest::newRow("blank after sign") << "- 4" << -1;
        QTest::newRow("largest") << "2147483647" << max;
        QTest::newRow("smallest") << "-2147483648" << min;
        // Values outside the qint32 range clamp to its nearer end rather than wrapping: 2147483648
        // gives 2147483647.
        QTest::newRow("just too large") << "2147483648" << max;
        QTest::newRow("far too large") << "99999999999999999999999999" << max;
        QTest::newRow("far too small") << "-99999999999999999999999999" << min;
        // Only ASCII digits count, so digits from another script give the default.
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("\xD9\xA1\xD9\xA2") << -1;
    }
    void readInt() {
        QFETCH(QString, value);
        QFETCH(qint32, expected);
        // The value goes under a fixed [S] and K as UTF-8, so only the number text differs between
        // rows.
        writeBytes(file(), "[S]\nK=" + value.toUtf8() + "\n");
        QCOMPARE(IniFile(file()).readInt("S", "K", -1), expected);
    }

    void writeKeepsTheRest_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // The file has a comment before the first header, a comment inside Main and a blank line
        // ending Main, all of which every row must keep.
        const QByteArray file = "; window positions\n[Main]\nXPos=1\n; keep me\nYPos=2\n\n"
                                "[Other]\nXPos=3\n";
        // The existing line keeps its own spelling, XPos under Main, though the call names it MAIN
        // and xpos; only the text after '=' changes.
        QTest::newRow("replace, keeping spelling")
            << file << "MAIN"
            << "xpos"
            << "50"
            << QByteArray("; window positions\n[Main]\nXPos=50\n; keep me\nYPos=2\n\n"
                          "[Other]\nXPos=3\n");
        // Names passed with blanks around are trimmed before matching, and a new section or key is
        // written in its trimmed form.
        QTest::newRow("names with blanks around")
            << file << " main "
            << "\txpos "
            << "50"
            << QByteArray("; window positions\n[Main]\nXPos=50\n; keep me\nYPos=2\n\n"
                          "[Other]\nXPos=3\n");
        QTest::newRow("new section and key with blanks around")
            << file << " New "
            << " K "
            << "v" << QByteArray(file + "[New]\nK=v\n");
        // A new key goes straight after the section's last key line, before the blank line that
        // separates it from Other, not at the end of the file.
        QTest::newRow("add after the section's last key")
            << file << "main"
            << "Width"
            << "640"
            << QByteArray("; window positions\n[Main]\nXPos=1\n; keep me\nYPos=2\nWidth=640\n\n"
                          "[Other]\nXPos=3\n");
        // A section that does not exist is appended after all existing content.
        QTest::newRow("add a section at the end") << file << "New"
                                                  << "K"
                                                  << "v" << QByteArray(file + "[New]\nK=v\n");
        // In an empty section the key goes right under its header, ahead of the next header.
        QTest::newRow("empty section") << QByteArray("[S]\n[T]\n") << "S"
                                       << "K"
                                       << "v" << QByteArray("[S]\nK=v\n[T]\n");
        // When the file lacks a final line end, appending first adds one and ends the new line
        // with one; a replacement alone leaves the file without it.
        QTest::newRow("no final line end") << QByteArray("[S]\nA=1") << "S"
                                           << "B"
                                           << "2" << QByteArray("[S]\nA=1\nB=2\n");
        QTest::newRow("no final line end, replace") << QByteArray("[S]\nA=1") << "S"
                                                    << "A"
                                                    << "2" << QByteArray("[S]\nA=2");
        // The file's own CR LF ends are used for the added line too.
        QTest::newRow("CR LF kept") << QByteArray("[S]\r\nA=1\r\n") << "S"
                                    << "B"
                                    << "2" << QByteArray("[S]\r\nA=1\r\nB=2\r\n");
        // Text that fits in Latin-1 is written in it, as the byte FC here, and the file stays
        // Latin-1.
        QTest::newRow("Latin-1 stays Latin-1")
            << QByteArray("[S]\nA=caf\xE9\n") << "S"
            << "B" << QString::fromUtf8("\xC3\xBC") << QByteArray("[S]\nA=caf\xE9\nB=\xFC\n");
        // Text that Latin-1 cannot hold turns the whole file into UTF-8, so the existing E9 is
        // rewritten as C3 A9.
        QTest::newRow("Latin-1 becomes UTF-8 for other text")
            << QByteArray("[S]\nA=caf\xE9\n") << "S"
            << "B" << QString::fromUtf8("\xE2\x82\xAC")
            << QByteArray("[S]\nA=caf\xC3\xA9\nB=\xE2\x82\xAC\n");
        // A UTF-8 byte order mark stays at the front of the rewritten file.
        QTest::newRow("byte order mark kept") << QByteArray("\xEF\xBB\xBF[S]\n") << "S"
                                              << "A"
                                              << "1" << QByteArray("\xEF\xBB\xBF[S]\nA=1\n");
        // A value with blanks at either end is written in quotes, since unquoted values are
        // trimmed on reading.
        QTest::newRow("padded value quoted") << QByteArray("[S]\n") << "S"
                                             << "A"
                                             << " x " << QByteArray("[S]\nA=\" x \"\n");
    }
    void writeKeepsTheRest() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        writeBytes(file(), before);
        IniFile ini(file());
        QVERIFY(ini.writeString(section, key, value));
        QCOMPARE(readBytes(file()), after);
        // Every row must also read back as the value written, which ties the written bytes to what
        // the reader parses.
        QCOMPARE(ini.readString(section, key), value);
    }

    void writeCreatesFileAndDirectory() {
        // Neither directory exists; the write must create both and the file, keeping the name and
        // its upper-case extension as given.
        const QString path = file("new/nested/project.INI");
        IniFile ini(path);
        QVERIFY(ini.writeInt("Main", "XPos", -20));
        QCOMPARE(readBytes(path), QByteArray("[Main]\nXPos=-20\n"));
        QCOMPARE(ini.readInt("Main", "XPos", 0), -20);
    }

    void valuesReadBackExactly_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks around") << "  padded\t";
        // A value that already looks quoted must come back with its quotes, so the writer has to
        // guard it against the reader's quote stripping.
        QTest::newRow("in quotes") << "\"quoted\"";
        QTest::newRow("quote at one end") << "\"half";
        QTest::newRow("separators") << "a=b;c[d]";
        QTest::newRow("non-ASCII") << QString::fromUtf8("\xC3\xBC\xE2\x82\xAC");
    }
    void valuesReadBackExactly() {
        QFETCH(QString, value);
        QFile::remove(file());
        IniFile ini(file());
        QVERIFY(ini.writeString("S", "K", value));
        // A second key written after K shows that the first value, however it is written, ends on
        // its own line and does not swallow the next entry.
        QVERIFY(ini.writeString("S", "Next", "n"));
        QCOMPARE(ini.readString("S", "K", "<def>"), value);
        QCOMPARE(ini.readString("S", "Next"), QString("n"));
    }

    void unsafeWritesRefused_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // A line break in a value could start a new header such as [Evil], so it is refused, as
        // are CR and NUL.
        QTest::newRow("line break in value") << "S"
                                             << "K"
                                             << "1\n[Evil]\nK=2";
        QTest::newRow("CR in value") << "S"
                                     << "K"
                                     << "1\r2";
        QTest::newRow("NUL in value") << "S"
                                      << "K" << QString(QChar(0));
        QTest::newRow("line break in key") << "S"
                                           << "K\nL"
                                           << "1";
        // In a key, '=', a leading ';' or '[' and line breaks would be read back as something
        // else, so such keys are refused.
        QTest::newRow("equals in key") << "S"
                                       << "K=L"
                                       << "1";
        QTest::newRow("comment key") << "S"
                                     << ";K"
                                     << "1";
        QTest::newRow("header key") << "S"
                                    << "[K"
                                    << "1";
        // A key of blanks trims to empty and is refused, as are an empty section name and one
        // containing ']'.
        QTest::newRow("empty key") << "S"
                                   << " "
                                   << "1";
        QTest::newRow("empty section") << ""
                                       << "K"
                                       << "1";
        QTest::newRow("bracket in section") << "S]X"
                                            << "K"
                                            << "1";
    }
    void unsafeWritesRefused() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before = "[S]\nK=0\n";
        writeBytes(file(), before);
        IniFile ini(file());
        QVERIFY(!ini.writeString(section, key, value));
        // The batch opens with a valid pair, yet it is refused whole and the file bytes stay as
        // before.
        QVERIFY(!ini.writeStrings(section, {{"Good", "1"}, {key, value}}));
        QCOMPARE(readBytes(file()), before);
    }

    void writeFailureReported() {
        writeBytes(file("plain"), "x");
        // The intended parent directory is a plain file, so the path cannot be created and the
        // write must report false.
        IniFile ini(file("plain/sub.ini")); // its directory is a file
        QVERIFY(!ini.writeString("S", "K", "v"));
    }

    void writeManyAndRemove() {
        // XPos appears twice under different case, so removal has to take both.
        writeBytes(file(), "[Main]\nXPos=1\nxpos=2\nYPos=3\n");
        IniFile ini(file());
        QVERIFY(ini.writeStrings("Main", {{"Maximize", "No"}, {"Width", "300"}}));
        QCOMPARE(ini.readString("Main", "Maximize"), QString("No"));
        QCOMPARE(ini.readInt("Main", "Width", 0), 300);
        QVERIFY(ini.removeKey("MAIN", "XPOS")); // both copies, or the second would surface
        QVERIFY(!ini.hasKey("Main", "XPos"));
        // Removing a key that is not there is no error and returns true.
        QVERIFY(ini.removeKey("Main", "Absent"));
        // The new keys went after the last key, YPos, and both XPos lines are gone.
        QCOMPARE(readBytes(file()), QByteArray("[Main]\nYPos=3\nMaximize=No\nWidth=300\n"));
    }

    // A key written into a new section and removed again leaves the file as it was; a section
    // that still holds something keeps its header.
    void removingTheLastKey_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // Writing Desktop/K appends a new section; removing the key also drops the emptied header,
        // giving back the original bytes.
        QTest::newRow("section added at the end")
            << QByteArray("[Other]\nA=1\n") << QByteArray("[Other]\nA=1\n");
        // With no file, a write followed by a removal must leave no content, which readBytes shows
        // as empty either way.
        QTest::newRow("no file before") << QByteArray() << QByteArray();
        // K exists already, so nothing is written; removing it drops the emptied Desktop header
        // but leaves the blank line that stood before Other.
        QTest::newRow("empty section before another")
            << QByteArray("[Desktop]\nK=1\n\n[Other]\nA=1\n") << QByteArray("\n[Other]\nA=1\n");
        // A comment under the header is content, so the section keeps its header.
        QTest::newRow("a comment keeps the section")
            << QByteArray("[Desktop]\n; mine\nK=1\n") << QByteArray("[Desktop]\n; mine\n");
        QTest::newRow("another key keeps the section")
            << QByteArray("[Desktop]\nK=1\nL=2\n") << QByteArray("[Desktop]\nL=2\n");
    }
    void removingTheLastKey() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFile::remove(file());
        if (!before.isEmpty())
            writeBytes(file(), before);
        IniFile ini(file());
        // The write happens only where Desktop/K is absent, so the rows that already hold it test
        // removal of existing content.
        if (!ini.hasKey("Desktop", "K"))
            QVERIFY(ini.writeString("Desktop", "K", "1"));
        QVERIFY(ini.removeKey("Desktop", "K"));
        QCOMPARE(readBytes(file()), after);
    }

    void seesChangesMadeElsewhere() {
        writeBytes(file(), "[S]\nK=1\n");
        const IniFile ini(file());
        // The same const object must see a rewrite of the file and a write through a second
        // IniFile, not answer from what it read first.
        QCOMPARE(ini.readInt("S", "K", 0), 1);
        writeBytes(file(), "[S]\nK=2\n");
        QCOMPARE(ini.readInt("S", "K", 0), 2);
        IniFile other(file());
        QVERIFY(other.writeInt("S", "K", 3));
        QCOMPARE(ini.readInt("S", "K", 0), 3);
    }

    // A file read once is read from memory afterwards, until it changes: whatever way it
    // changes, the next read through the same object sees it. The file is dated back first, so
    // that the first read is kept as it would be for a file that has lain untouched.
    void readsFromMemoryUntilTheFileChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rewritten in place, same size") << "in place"
                                                       << "2";
        QTest::newRow("replaced by another file") << "replaced"
                                                  << "2";
        QTest::newRow("written by another IniFile") << "other IniFile"
                                                    << "3";
        QTest::newRow("removed") << "removed"
                                 << "none";
        QTest::newRow("unchanged") << "nothing"
                                   << "1";
    }
    void readsFromMemoryUntilTheFileChanges() {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        writeBytes(file(), "[S]\nK=1\n");
        {
            QFile dated(file());
            QVERIFY(dated.open(QIODevice::ReadWrite));
            // The modification time is set an hour back, so the later in-place rewrite, which gets
            // the current time, differs from the time seen at the first read even though the size
            // matches. The block closes the file before IniFile reads it.
            QVERIFY(dated.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                      QFileDevice::FileModificationTime));
        }
        const IniFile ini(file());
        QCOMPARE(ini.readString("S", "K", "none"), QStringLiteral("1"));
        if (change == "in place") {
            QFile same(file());
            QVERIFY(same.open(QIODevice::ReadWrite));
            // The new content is 8 bytes, as long as the old, so size alone cannot reveal the
            // change.
            QCOMPARE(same.write("[S]\nK=2\n"), qint64(8));
        } else if (change == "replaced") {
            writeBytes(file("new.ini"), "[S]\nK=2\n");
            QVERIFY(QFile::remove(file()));
            // Removing and renaming puts a different file at the same path.
            QVERIFY(QFile::rename(file("new.ini"), file()));
        } else if (change == "other IniFile") {
            QVERIFY(IniFile(file()).writeString("S", "K", "3"));
        } else if (change == "removed") {
            QVERIFY(QFile::remove(file()));
        }
        // "removed" expects the default and no key, so a vanished file must not be served from
        // memory; "nothing" must still give the first value.
        QCOMPARE(ini.readString("S", "K", "none"), expected);
        QCOMPARE(ini.hasKey("S", "K"), expected != "none");
    }

    void concurrentWritersKeepEachOthersKeys() {
        QFile::remove(file());
        // Each thread has its own IniFile on the same path and writes 40 keys under its prefix, so
        // both write into one section at the same time.
        const auto writer = [this](const QString& prefix) {
            return QThread::create([this, prefix] {
                IniFile ini(file());
                for (int i = 0; i < 40; ++i) {
                    // The result of writeInt is not checked here; the reads at the end check that
                    // every key landed.
                    ini.writeInt("S", prefix + QString::number(i), i);
                }
            });
        };
        std::unique_ptr<QThread> a(writer("A")), b(writer("B"));
        a->start();
        b->start();
        // The 60-second wait bounds the run should a writer never finish.
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        const IniFile ini(file());
        for (int i = 0; i < 40; ++i) {
            // All 80 keys must be there: a write based on a copy read before the other thread's
            // write would drop that thread's keys.
            QCOMPARE(ini.readInt("S", "A" + QString::number(i), -1), i);
            QCOMPARE(ini.readInt("S", "B" + QString::number(i), -1), i);
        }
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
