/*
 * Tests the browse list inside a real window: paging past either end with the arrow keys, how
 * Enter, Tab and the arrows are routed, row height following the font, and closing while a row is
 * edited in place. Each test sets up a RegisterFixture, fills the status table through
 * addStatuses, opens a StatusWindow through start and ends with closeAndFinish. Expected values
 * come from the list addStatuses returns, which is already in key order, and from storedStatuses,
 * which reads the table back through a Context apart from the window's.
 */
#include "projects/BrowseFixture.h"

#include "components/BrowseEditor.h"
#include "components/BrowseProcedure.h"
#include "support/RegisterRows.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace orvalis;
using namespace orvalis::test;

namespace {

// A window around one list of statuses, with an entry before it and an OK button (the default
// button, which counts its presses) and a Close button after it.
class StatusWindow : public BrowseProcedure {
public:
    // editInPlace decides whether buildWindow hands the hidden update buttons to the list and
    // turns on editing in place; only closingWithAnEditOpen starts with it set.
    StatusWindow(Context& ctx, bool editInPlace)
        : BrowseProcedure(ctx, QStringLiteral("StatusWindow"), 1), editInPlace_(editInPlace) {}

    // Raised by the OK button's clicked handler; keys compares it to tell whether a key reached
    // the default button.
    int okPressed = 0;

protected:
    // The procedure opens and closes the status table through its own Context, not the test's.
    bool openTables() override { return table::Status.open(ctx()); }
    void closeTables() override { table::Status.close(ctx()); }
    void buildWindow() override {
        window()->setWindowTitle(QStringLiteral("Statuses"));
        WindowControls& c = controls();
        // Created before the list and laid out above it, which is the control that Shift+Tab from
        // the list reaches in keys.
        auto* entry = c.create<QLineEdit>(ControlKind::Entry, QStringLiteral("?ENTRY"));
        auto* insert = c.create<QPushButton>(ControlKind::Button, QStringLiteral("?INSERT:2"));
        auto* change = c.create<QPushButton>(ControlKind::Button, QStringLiteral("?CHANGE:2"));
        auto* remove = c.create<QPushButton>(ControlKind::Button, QStringLiteral("?DELETE:2"));
        // The update buttons are never seen; they exist so their control numbers can be passed to
        // setUpdateButtons.
        for (QPushButton* hidden : {insert, change, remove})
            hidden->hide();
        // Parented to the window, then registered under the use label that keys reports whenever
        // the list's view holds the focus.
        auto* list = new BrowseList(*this, TableId::Status, window());
        c.add(ControlKind::List, list, QStringLiteral("?BROWSE:1"));
        BrowseColumn status;
        status.header = QStringLiteral("Status");
        status.field = int(StatusField::STATUS);
        status.width = 64;
        status.picture = QStringLiteral("s15");
        list->addColumn(status);
        // A single order on the status key, so rows appear in the same order storedStatuses reads
        // them.
        list->addOrder({STS_KEYSTATUS, int(StatusField::STATUS), 0, {}});
        auto* ok = c.create<QPushButton>(ControlKind::Button, QStringLiteral("?OK"));
        ok->setText(QStringLiteral("OK"));
        // As the default button, Return and keypad Enter pressed in the list trigger it while the
        // focus stays in the list.
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { ++okPressed; });
        auto* close = c.create<QPushButton>(ControlKind::Button, QStringLiteral("?CLOSE"));
        close->setText(QStringLiteral("Close"));
        auto* layout = new QVBoxLayout(window());
        layout->addWidget(entry);
        // Stretch 1 gives the list all spare height, so pageSize depends on the viewport left
        // after the entry and the buttons.
        layout->addWidget(list, 1);
        layout->addWidget(ok);
        layout->addWidget(close);
        // With 60 rows this size keeps a page well short of the table; stepPastThePage checks page
        // > 3 and 3 * page < 60.
        window()->resize(300, 300);
        if (editInPlace_) {
            // Hands the list the control numbers of the hidden insert, change and delete buttons;
            // Insert in the list then opens a new row for editing.
            list->setUpdateButtons(c.number(insert), c.number(change), c.number(remove));
            list->setEditInPlace(true);
        }
        // Passed to BrowseProcedure last, once columns, order and edit mode are set.
        setBrowse(list);
    }

private:
    bool editInPlace_;
};

// Names are zero-padded to three digits so text order equals insertion order: i = 7 gives "S007"
// and 59 gives "S059", whereas unpadded "S10" would sort before "S2".
QStringList addStatuses(int count) {
    QStringList sorted;
    for (int i = 0; i < count; ++i) {
        const QString status = QStringLiteral("S%1").arg(i, 3, 10, QChar(u'0'));
        addRow(TableId::Status, {status});
        sorted << status;
    }
    return sorted;
}

// Both Context and procedure are moved into startOnNewContext; the raw pointer returned is used
// only until closeAndFinish ends the test.
StatusWindow* start(bool editInPlace = false) {
    auto ctx = std::make_unique<Context>();
    auto procedure = std::make_unique<StatusWindow>(*ctx, editInPlace);
    StatusWindow* p = procedure.get();
    WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), nullptr);
    return p;
}

// Opens, reads and closes with a Context of its own, so it shows what is stored, even after the
// window has gone.
QStringList storedStatuses() {
    Context ctx;
    table::Status.open(ctx);
    QStringList out;
    table::Status.setOrder(ctx, STS_KEYSTATUS);
    while (table::Status.next(ctx))
        out << ctx.STS.STATUS;
    table::Status.close(ctx);
    return out;
}

} // namespace

class TestBrowseList : public QObject {
    Q_OBJECT
private slots:
    // Moving one row past either end of the page scrolls by one record and highlights the record
    // that came in, with that record in the buffer.
    void stepPastThePage_data() {
        QTest::addColumn<bool>("fromEnd");
        QTest::addColumn<int>("steps"); // in pages; the highlight moves one page plus one row
        QTest::newRow("down past the last row") << false << 1;
        QTest::newRow("down past two pages") << false << 2;
        QTest::newRow("up past the first row, from the end") << true << 1;
    }
    void stepPastThePage() {
        QFETCH(bool, fromEnd);
        QFETCH(int, steps);
        RegisterFixture f;
        const QStringList sorted = addStatuses(60);
        StatusWindow* window = start();
        BrowseList* list = listOf(window);
        // Read after start, by which point the list has set its page size.
        const int page = list->pageSize();
        QVERIFY(page > 3 && 3 * page < sorted.size());
        if (fromEnd)
            QTest::keyClick(list->view(), Qt::Key_End);
        // From the top with page 10 and steps 1: nine presses move the highlight to row 9, the
        // tenth scrolls one record in, so row 9 shows record 10, "S010". From the end: End puts
        // the highlight on the bottom row, nine Ups reach row 0, the tenth scrolls, giving record
        // 59 - 10 = 49.
        for (int i = 0; i < steps * page; ++i)
            QTest::keyClick(list->view(), fromEnd ? Qt::Key_Up : Qt::Key_Down);
        const int expected = fromEnd ? int(sorted.size()) - 1 - steps * page : steps * page;
        QCOMPARE(list->highlighted(), fromEnd ? 0 : page - 1);
        QCOMPARE(list->text(list->highlighted(), 0), sorted.at(expected));
        // The record that scrolled in must also be the one in the procedure's buffer.
        QCOMPARE(window->ctx().STS.STATUS, sorted.at(expected));
        // The page stays full after scrolling.
        QCOMPARE(list->rows(), page);
        closeAndFinish(window);
    }

    // Enter presses the window's default button; Tab and Shift+Tab leave the list for the next
    // and previous control; the arrows move inside it.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("focus"); // the use label of the control with the focus after
        QTest::addColumn<int>("okPressed");
        QTest::addColumn<int>("highlighted");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false << "?BROWSE:1" << 1 << 0;
        QTest::newRow("Enter on the keypad")
            << int(Qt::Key_Enter) << false << "?BROWSE:1" << 1 << 0;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << false << "?OK" << 0 << 0;
        // Qt reports Shift+Tab as Key_Backtab, so the key is sent along with the Shift modifier.
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << true << "?ENTRY" << 0 << 0;
        QTest::newRow("Down") << int(Qt::Key_Down) << false << "?BROWSE:1" << 0 << 1;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(QString, focus);
        QFETCH(int, okPressed);
        QFETCH(int, highlighted);
        RegisterFixture f;
        addStatuses(3);
        StatusWindow* window = start();
        // Focus and key routing need an active window, so the test waits for it before giving the
        // list the focus.
        QVERIFY(QTest::qWaitForWindowActive(window->window()));
        BrowseList* list = listOf(window);
        list->setFocus();
        QVERIFY(list->view()->hasFocus());
        QTest::keyClick(list->view(), Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
        // The view has no use label of its own, so it is mapped to the list's label; other
        // controls compare by objectName, and no focus at all gives an empty string.
        QWidget* now = QApplication::focusWidget();
        QCOMPARE(now == list->view() ? QString("?BROWSE:1")
                 : now               ? now->objectName()
                                     : QString(),
                 focus);
        QCOMPARE(window->okPressed, okPressed);
        QCOMPARE(list->highlighted(), highlighted);
        closeAndFinish(window);
    }

    // A row is as tall as its text needs, in the list's own font and after the font changes, and
    // the page holds as many rows as fit.
    void rowsFitTheirText_data() {
        QTest::addColumn<int>("pointSize"); // 0: the font the list was made with
        QTest::newRow("as made") << 0;
        QTest::newRow("small") << 7;
        QTest::newRow("large") << 22;
    }
    void rowsFitTheirText() {
        QFETCH(int, pointSize);
        RegisterFixture f;
        addStatuses(60);
        StatusWindow* window = start();
        BrowseList* list = listOf(window);
        if (pointSize > 0) {
            // The font is changed on the window, not the list, so the change reaches the view as
            // inherited font; processEvents lets the list react before it is measured.
            QFont font = window->window()->font();
            font.setPointSize(pointSize);
            window->window()->setFont(font);
            QCoreApplication::processEvents();
        }
        QTableView* view = list->view();
        const int text = QFontMetrics(view->font()).height();
        const int row = view->rowHeight(0);
        // A row may be up to 8 pixels taller than the text's line height.
        QVERIFY2(row >= text && row <= text + 8,
                 qPrintable(QString("row %1, text %2").arg(row).arg(text)));
        // The page counts only whole rows: a viewport of 230 with rows of 20 gives 11.
        QCOMPARE(list->pageSize(), view->viewport()->height() / row);
        QCOMPARE(list->rows(), list->pageSize());
        closeAndFinish(window);
    }

    // Closing the window while a row is edited in place: typing is never dropped without
    // asking. Yes saves, No drops, Cancel keeps the window and the edit; a save the table refuses
    // keeps them as well, with its message.
    void closingWithAnEditOpen_data() {
        QTest::addColumn<QString>("typed"); // empty: nothing typed
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QStringList>("stored");
        const QStringList before{"S000", "S001", "S002"};
        const QStringList ask{"Statuses"}; // the window's title; the text is the question
        // With nothing typed no question is expected, and answer 0 queues no scripted answer.
        QTest::newRow("nothing typed") << "" << 0 << QStringList() << true << before;
        QTest::newRow("Yes saves")
            << "Added" << int(ButtonYes) << ask << true << QStringList{"Added"} + before;
        QTest::newRow("No drops") << "Added" << int(ButtonNo) << ask << true << before;
        QTest::newRow("Cancel stays") << "Added" << int(ButtonCancel) << ask << false << before;
        // "s001" differs from "S001" only in case and is expected to be refused as a duplicate
        // key, so the question is followed by a second message and the window stays.
        QTest::newRow("Yes, refused")
            << "s001" << int(ButtonYes) << (ask + QStringList{"Duplicate Key Error"}) << false
            << before;
    }
    void closingWithAnEditOpen() {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, closed);
        QFETCH(QStringList, stored);
        RegisterFixture f;
        addStatuses(3);
        // Held as a QPointer because closing may delete the procedure, after which it reads null.
        QPointer<StatusWindow> window = start(true);
        BrowseList* list = listOf(window);
        QTest::keyClick(list->view(), Qt::Key_Insert);
        QVERIFY(list->editing());
        // The editor's first widget is the line edit for the single Status column.
        auto* entry = qobject_cast<QLineEdit*>(list->editor()->editor(0));
        QTest::keyClicks(entry, typed);
        // Answers are queued before closing because the question is asked from within closeWindow.
        if (answer)
            f.messages.answers = {MessageButton(answer)};
        window->closeWindow();
        // Runs the deferred deletions so a closed window is really destroyed before the QPointer
        // is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.messages.titles(), messages);
        for (const Message& m : std::as_const(f.messages.shown))
            if (m.title == "Statuses") {
                QCOMPARE(m.text, QString("Save changes?"));
                QCOMPARE(m.buttons, unsigned(ButtonYes | ButtonNo | ButtonCancel));
                QCOMPARE(m.defaultButton, ButtonYes);
            }
        QCOMPARE(!window || !window->isOpen(), closed);
        QCOMPARE(storedStatuses(), stored);
        // A kept window must still hold the edit with the typed text; Escape then abandons it so
        // closeAndFinish closes with no edit open.
        if (!closed) {
            QVERIFY(list->editing());
            QCOMPARE(entry->text(), typed);
            QTest::keyClick(entry, Qt::Key_Escape);
        }
        closeAndFinish(window);
    }
};

QTEST_MAIN(TestBrowseList)
#include "tst_browselist.moc"
