/*
 * Tests the admin "report" command, run in-process through runAdmin against a fresh register in a
 * temporary folder. Each case seeds that register with the same command line first, then runs one
 * report line and checks its exit code, its two streams and the files left in the folder. A
 * printed report must give its page count and a PDF whose text, extracted by pdftotext, holds a
 * known heading. Malformed lines must exit 2 and create nothing, and reports that cannot print
 * must exit 1 with a reason and leave an older out.pdf as it was.
 */
#include "tools/AdminCommand.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalis::tools;

namespace {

// code holds runAdmin's exit status; out and err collect what it wrote to each stream.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// A register of its own, chosen the way the program chooses it, and the command line run
// in-process.
struct Fixture {
    QTemporaryDir dir;
    // The register's path comes from ORVALIS_DATA, so it is set before any run, and unset on
    // destruction so no later code reads a path into the deleted folder.
    Fixture() { qputenv("ORVALIS_DATA", dir.filePath("orvalis.db").toUtf8()); }
    ~Fixture() { qunsetenv("ORVALIS_DATA"); }

    Outcome run(const QString& line) {
        Outcome o;
        QTextStream out(&o.out);
        QTextStream err(&o.err);
        // "%1" becomes the folder path before splitting on spaces, so "report summary --pdf
        // %1/out.pdf" yields four arguments, the last one inside the folder.
        o.code = runAdmin(
            QString(line).replace(QStringLiteral("%1"), dir.path()).split(u' ', Qt::SkipEmptyParts),
            out, err);
        return o;
    }
    // Lists regular files only, in QDir's default name order, which the expected lists below
    // follow.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files); }
};

} // namespace

class TestReportCommand : public QObject {
    Q_OBJECT
private slots:
    void printsEveryReport_data();
    void printsEveryReport();
    void refusesBadCommandLines_data();
    void refusesBadCommandLines();
    void leavesNoFileWhenItCannotPrint_data();
    void leavesNoFileWhenItCannotPrint();
};

void TestReportCommand::printsEveryReport_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("words"); // a text its PDF holds
    QTest::newRow("summary") << "report summary --pdf %1/out.pdf"
                             << "Project Summary";
    QTest::newRow("date range") << "report daterange --from 1900-01-01 --to 2200-12-31 --pdf "
                                   "%1/out.pdf"
                                << "Project Summary";
    QTest::newRow("employee tasks") << "report employee-tasks --pdf %1/out.pdf"
                                    << "First Name:";
    QTest::newRow("task") << "report task 1 --pdf %1/out.pdf"
                          << "Employee Name:";
}

// On the sample register every report prints, and says how many pages.
void TestReportCommand::printsEveryReport() {
    QFETCH(QString, line);
    QFETCH(QString, words);
    Fixture f;
    QCOMPARE(f.run("seed --sample").code, 0);
    const Outcome o = f.run(line);
    QCOMPARE(o.code, 0);
    // Standard output must be just a page count, e.g. "3", so the trimmed text parses as an int
    // above zero.
    QVERIFY2(o.out.trimmed().toInt() > 0, qPrintable(o.out + o.err));
    QFile pdf(f.dir.filePath("out.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // A PDF starts with these five bytes, whatever its length.
    QVERIFY(pdf.read(5) == "%PDF-");
    QProcess text;
    text.start("pdftotext", {pdf.fileName(), "-"});
    QVERIFY(text.waitForFinished(60000));
    // simplified() collapses line breaks into single spaces, so a two-word heading still matches
    // if the extractor splits it.
    QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).simplified().contains(words));
    // Nothing besides the register and the report is left behind.
    QCOMPARE(f.files(), (QStringList{"orvalis.db", "out.pdf"}));
}

void TestReportCommand::refusesBadCommandLines_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("no report") << "report";
    QTest::newRow("unknown report") << "report everything --pdf %1/out.pdf";
    QTest::newRow("no file") << "report summary";
    QTest::newRow("--pdf without a file") << "report summary --pdf";
    QTest::newRow("range without its ends") << "report daterange --from 2003-01-01 --pdf %1/x";
    // February has no 30th, so the date must be refused rather than rolled over.
    QTest::newRow("a date that is none") << "report daterange --from 2003-02-30 --to 2003-03-01 "
                                            "--pdf %1/x";
    QTest::newRow("a range for another report") << "report summary --from 2003-01-01 --pdf %1/x";
    QTest::newRow("task without its number") << "report task --pdf %1/out.pdf";
    QTest::newRow("task number not a number") << "report task one --pdf %1/out.pdf";
    QTest::newRow("something left over") << "report summary extra --pdf %1/out.pdf";
}

void TestReportCommand::refusesBadCommandLines() {
    QFETCH(QString, line);
    Fixture f;
    QCOMPARE(f.run("seed --sample").code, 0);
    const Outcome o = f.run(line);
    // Exit 2 marks a malformed command line, unlike the 1 of a report that cannot print.
    QCOMPARE(o.code, 2);
    QVERIFY(!o.err.isEmpty());
    // Neither out.pdf nor x may appear.
    QCOMPARE(f.files(), QStringList{"orvalis.db"});
}

void TestReportCommand::leavesNoFileWhenItCannotPrint_data() {
    QTest::addColumn<bool>("seed");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("why");
    QTest::newRow("empty register") << false << "report summary --pdf %1/out.pdf"
                                    << "nothing";
    QTest::newRow("no project in the range")
        << true << "report daterange --from 1900-01-01 --to 1900-12-31 --pdf %1/out.pdf"
        << "nothing";
    QTest::newRow("no such task") << true << "report task 9999 --pdf %1/out.pdf"
                                  << "nothing";
    QTest::newRow("a folder that does not exist")
        << true << "report summary --pdf %1/missing/out.pdf"
        << "cannot write";
}

// Exit 1 with the reason, and no file: not an empty one, not part of one, and a file already
// there is left as it was.
void TestReportCommand::leavesNoFileWhenItCannotPrint() {
    QFETCH(bool, seed);
    QFETCH(QString, line);
    QFETCH(QString, why);
    Fixture f;
    // With every count set to zero, the register exists but holds nothing to report.
    QCOMPARE(f.run(seed ? "seed --sample"
                        : "seed --projects 0 --tasks-per-project 0 "
                          "--assignments-per-task 0 --employees 0")
                 .code,
             0);
    // A file already at the output path, which a failing run must neither replace nor truncate.
    QFile old(f.dir.filePath("out.pdf"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();
    const Outcome o = f.run(line);
    QCOMPARE(o.code, 1);
    QVERIFY2(o.err.contains(why), qPrintable(o.err));
    QCOMPARE(f.files(), (QStringList{"orvalis.db", "out.pdf"}));
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The old bytes prove the failed run never opened the file for writing.
    QCOMPARE(old.readAll(), QByteArray("kept"));
}

QTEST_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
