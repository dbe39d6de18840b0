// Message boxes on the screen hand the keyboard back as they close.

#include "runtime/MessageService.h"
#include "runtime/window/ScreenMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvalis;

class ScreenMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useScreenMessages(); }

    // Answered with Enter or put away with Esc, the box leaves the keyboard in the window the
    // user was in, on the field that had it.
    void keyboardComesBack_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void keyboardComesBack() {
        QFETCH(int, key);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(&window);
        auto* second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        second->setFocus();
        QTRY_VERIFY(second->hasFocus());
        bool answered = false;
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(qobject_cast<QMessageBox*>(box));
            QVERIFY(QTest::qWaitForWindowActive(box));
            QTest::keyClick(box, Qt::Key(key));
            answered = true;
        });
        showMessage(QStringLiteral("Done."), QStringLiteral("Title"));
        QVERIFY(answered);
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QTRY_VERIFY(second->hasFocus());
    }
};

QTEST_MAIN(ScreenMessagesTest)
#include "tst_screenmessages.moc"
