/*
 * Checks how ErrorReporter fills message texts from a MessageFill, adds the procedure name to the
 * detail and hands fatal kinds to the fatal handler. ScriptedMessages captures each message
 * instead of showing it and supplies scripted button answers.
 */
#include "data/ErrorReporter.h"
#include "support/ScriptedMessages.h"

#include <QTest>

using namespace orvalis;

class TestErrorReporter : public QObject {
    Q_OBJECT
private slots:
    void filledText_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("duplicate key") << 13 << "Duplicate Key Error"
                                       << "Adding this record creates a duplicate entry for the "
                                          "key: ASS:ByTaskId";
        QTest::newRow("field contents")
            << 14 << "Field contents error"
            << "The value of Enter Project Leader must be found in the Employee file.";
        QTest::newRow("fatal gets the ending suffix")
            << 23 << "File Access Error"
            << "File (Project) could not be opened.  Error: disk I/O error.  Press OK to end this "
               "application";
        QTest::newRow("placeholder inside a value is left alone")
            << 25 << "Record was not updated"
            << "An error (%File) was experienced when making changes to the Project file.";
    }
    void filledText() {
        QFETCH(int, number);
        QFETCH(QString, title);
        QFETCH(QString, text);
        test::ScriptedMessages messages;
        ErrorReporter& reporter = ErrorReporter::instance();
        int fatalCalls = 0;
        // The reporter is a shared instance, so the counting handler is installed only around this
        // one report and removed right after it.
        reporter.setFatalHandler([&](RecordMessage) { ++fatalCalls; });
        reporter.setProcedureName("BrowseProject");
        MessageFill fill;
        fill.file = "Project";
        fill.field = "Enter Project Leader";
        // Only row 13 draws on the message part of the fill, which names the key.
        fill.message = number == 13 ? "ASS:ByTaskId" : "Employee";
        // For row 25 the value itself looks like a placeholder, and the expected text shows it is
        // inserted literally rather than filled a second time.
        fill.errorText = number == 25 ? "%File" : "disk I/O error";
        reporter.report(RecordMessage(number), fill);
        reporter.setFatalHandler({});
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].title, title);
        QCOMPARE(messages.shown[0].text, text);
        QVERIFY(messages.shown[0].detail.contains("BrowseProject"));
        // The bool compares as 1 or 0: exactly one fatal call for a fatal kind, and none for any
        // other kind.
        QCOMPARE(fatalCalls, ErrorReporter::kind(RecordMessage(number)) == MessageKind::Fatal);
    }

    void questionAnswersYesOrNo() {
        test::ScriptedMessages messages;
        // Answers are consumed in order, one for each question shown.
        messages.answers = {ButtonNo, ButtonYes};
        auto& reporter = ErrorReporter::instance();
        QCOMPARE(reporter.report(RecordMessage::AutoIncrementError, {.errorText = "busy"}),
                 ButtonNo);
        QCOMPARE(reporter.report(RecordMessage::AutoIncrementError, {.errorText = "busy"}),
                 ButtonYes);
        QCOMPARE(messages.shown[0].buttons, unsigned(ButtonYes | ButtonNo));
    }
};

QTEST_GUILESS_MAIN(TestErrorReporter)
#include "tst_errorreporter.moc"
