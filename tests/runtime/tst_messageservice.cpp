/*
 * With a test::ScriptedMessages object in scope, showMessage returns the scripted answer instead
 * of asking the user, then the default button once no answer is left, and records each message it
 * showed.
 */
#include "support/ScriptedMessages.h"

#include <QTest>

using namespace orvalis;

class TestMessageService : public QObject {
    Q_OBJECT
private slots:
    void scriptedAnswersThenDefault() {
        test::ScriptedMessages messages;
        // The one queued answer overrides the default Yes on the first call; the second call finds
        // none left.
        messages.answers = {ButtonNo};
        QCOMPARE(showMessage("Try again?", "Question", MessageIcon::Question, ButtonYes | ButtonNo,
                             ButtonYes),
                 ButtonNo);
        QCOMPARE(showMessage("Again?", "Question", MessageIcon::Question, ButtonYes | ButtonNo,
                             ButtonYes),
                 ButtonYes);
        QCOMPARE(messages.titles(), (QStringList{"Question", "Question"}));
        QCOMPARE(messages.shown.at(0).text, QString("Try again?"));
    }
};

QTEST_GUILESS_MAIN(TestMessageService)
#include "tst_messageservice.moc"
