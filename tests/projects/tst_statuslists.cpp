/*
 * Qt Test cases that drive the status browse and the status selection windows by keyboard and
 * mouse, then check the list column, the stored Status table, the message titles shown and the
 * number of records read. The helpers in the anonymous namespace seed and read the Status table
 * through their own contexts. `start` builds a Context carrying a request code and starts a
 * procedure on it. Most cases set up a fresh RegisterFixture, while the paging cases reopen the
 * one large register that initTestCase builds. Expected paging positions come from a sorted copy
 * of the inserted values, not from the list itself.
 */
#include "BrowseFixture.h"

#include "components/BrowseEditor.h"
#include "projects/StatusLists.h"
#include "store/Database.h"

#include <QLineEdit>

#include <algorithm>

using namespace orvalis;
using namespace orvalis::test;

namespace {

// Walks the table in STS_KEYSTATUS order, so the result is in key order whatever the insert order
// was. The caller must already have Status open in ctx.
QStringList storedStatuses(Context& ctx) {
    QStringList out;
    table::Status.setOrder(ctx, STS_KEYSTATUS);
    while (table::Status.next(ctx))
        out << ctx.STS.STATUS;
    return out;
}

// Opens, fills and closes its own Context, so the caller's buffers and positions are left as they
// were.
void addStatuses(const QStringList& statuses) {
    Context ctx;
    QVERIFY(table::Status.open(ctx));
    for (const QString& s : statuses) {
        ctx.STS.STATUS = s;
        QVERIFY(table::Status.insert(ctx));
    }
    table::Status.close(ctx);
}

// A status per row, spread over every letter: "A000000", "B000001", ... "Z000025", "A000026".
QString bigStatus(int i) {
    // Worked example: i = 27 gives 'A' + 1 = 'B' and "000027", so "B000027". Because the letter
    // cycles first, the key order groups every A row (A000000, A000026, A000052, …) before any B
    // row.
    return QChar(u'A' + i % 26) + QStringLiteral("%1").arg(i, 6, 10, QChar(u'0'));
}

// 100000 = 26 * 3846 + 4, so the letters A to D get 3847 rows each and every other letter gets
// 3846.
constexpr int kBigRows = 100000;

// The Context and the procedure are moved into startOnNewContext, so the pointer written to ctxOut
// and the returned pointer do not own anything. The request is cut down to quint8 to fit
// glo.Request.
template <class P> P* start(Context*& ctxOut, int request) {
    auto ctx = std::make_unique<Context>();
    ctxOut = ctx.get();
    ctx->glo.Request = quint8(request);
    auto procedure = std::make_unique<P>(*ctx);
    P* p = procedure.get();
    WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), nullptr);
    return p;
}

} // namespace

class TestStatusLists : public QObject {
    Q_OBJECT
private:
    // Kept as a member so big.db lives for the whole run and every paging case can reopen it.
    QTemporaryDir bigDir_;
    QString bigRegister_;
    // The inserted statuses in sorted order; pagingAndLocating indexes into it to name the row it
    // expects.
    QStringList bigSorted_;

private slots:
    void initTestCase() {
        // One register with a large status table, built in one transaction, for the paging cases.
        bigRegister_ = bigDir_.filePath(QStringLiteral("big.db"));
        RegisterFixture f(bigRegister_);
        Context ctx;
        QVERIFY(table::Status.open(ctx));
        // A single transaction around the 100000 inserts; nothing is kept unless commit succeeds.
        store::Transaction transaction(theRegister());
        QVERIFY(transaction.ok());
        for (int i = 0; i < kBigRows; ++i) {
            ctx.STS.STATUS = bigStatus(i);
            bigSorted_ << ctx.STS.STATUS;
            QVERIFY(table::Status.tryInsert(ctx));
        }
        QVERIFY(transaction.commit());
        table::Status.close(ctx);
        // The insert order cycles letters (A, B, … Z, A), so sorting is needed to match the order
        // the list shows.
        std::sort(bigSorted_.begin(), bigSorted_.end());
    }

    // Covers insert, abandoned insert, change, abandoned change and delete with confirmation, all
    // on one browse in this order; each step builds on the column the step before left.
    void editInPlace() {
        RegisterFixture f;
        addStatuses({"Open", "Closed"});
        Context ctx;
        QVERIFY(table::Status.open(ctx));
        QVERIFY(table::Project.open(ctx));
        // A project carrying "Open" shows that renaming the status does not rewrite the text
        // stored on projects.
        ctx.PRO.PROJECTID = 1;
        ctx.PRO.TITLE = "Harbour";
        ctx.PRO.STATUS = "Open";
        QVERIFY(table::Project.insert(ctx));

        Context* c = nullptr;
        auto* browse = start<BrowseStatus>(c, NoRequest);
        BrowseList* list = listOf(browse);
        // "Open" was inserted first, yet the column shows key order.
        QCOMPARE(column(list), (QStringList{"Closed", "Open"}));

        // Insert: a blank row with an editor over the column; Enter saves it.
        QTest::keyClick(list->view(), Qt::Key_Insert);
        QVERIFY(list->editing());
        auto* entry = qobject_cast<QLineEdit*>(list->editor()->editor(0));
        QVERIFY(entry);
        QCOMPARE(entry->objectName(), QString("?BROWSE:EDIT:1"));
        QTest::keyClicks(entry, "Waiting");
        QTest::keyClick(entry, Qt::Key_Return);
        QVERIFY(!list->editing());
        QCOMPARE(column(list), (QStringList{"Closed", "Open", "Waiting"}));
        // After the save, the highlight sits on the new row.
        QCOMPARE(list->text(list->highlighted(), 0), QString("Waiting"));

        // Esc abandons an insert: nothing is stored.
        QTest::keyClick(list->view(), Qt::Key_Insert);
        QTest::keyClicks(list->editor()->editor(0), "Dropped");
        QTest::keyClick(list->editor()->editor(0), Qt::Key_Escape);
        QVERIFY(!list->editing());
        QCOMPARE(column(list), (QStringList{"Closed", "Open", "Waiting"}));

        // Change "Open": the project that carries it keeps its text.
        list->highlight(1);
        // Ctrl+Return starts a change of the highlighted row, and its editor comes pre-filled with
        // the stored text.
        QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
        entry = qobject_cast<QLineEdit*>(list->editor()->editor(0));
        QCOMPARE(entry->text(), QString("Open"));
        entry->setText("Active");
        QTest::keyClick(entry, Qt::Key_Return);
        // "Active" sorts before "Closed", so the changed row moves to the top.
        QCOMPARE(column(list), (QStringList{"Active", "Closed", "Waiting"}));
        // Re-reads the project at the position ctx already holds, to see what is stored now.
        QVERIFY(table::Project.fetchAt(ctx, table::Project.position(ctx)));
        QCOMPARE(ctx.PRO.STATUS, QString("Open"));

        // Esc abandons a change: the stored value stays.
        list->highlight(0);
        QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
        list->editor()->editor(0)->setProperty("text", "Gone");
        QTest::keyClick(list->editor()->editor(0), Qt::Key_Escape);
        QCOMPARE(column(list), (QStringList{"Active", "Closed", "Waiting"}));

        // Delete asks first; No keeps the row, Yes removes it.
        f.messages.answers = {ButtonNo, ButtonYes};
        // Row 2 is "Waiting".
        list->highlight(2);
        QTest::keyClick(list->view(), Qt::Key_Delete);
        QCOMPARE(column(list), (QStringList{"Active", "Closed", "Waiting"}));
        QTest::keyClick(list->view(), Qt::Key_Delete);
        QCOMPARE(f.messages.titles(), (QStringList{"Confirm Delete", "Confirm Delete"}));
        QCOMPARE(column(list), (QStringList{"Active", "Closed"}));
        QCOMPARE(storedStatuses(ctx), (QStringList{"Active", "Closed"}));

        closeAndFinish(browse);
        table::Project.close(ctx);
        table::Status.close(ctx);
    }

    // Every row expects a refusal, including texts that differ from "Open" only in letter case.
    // The change rows edit row 0 ("Closed"); the put-right rows then expect the new value to be
    // stored.
    void duplicateRefused_data() {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("putRight"); // typed after the refusal; empty: Esc
        QTest::addColumn<QStringList>("after");
        const QStringList unchanged{"Closed", "Open"};
        QTest::newRow("new status, other case") << true << "OPEN"
                                                << "" << unchanged;
        QTest::newRow("changed status, same text") << false << "Open"
                                                   << "" << unchanged;
        QTest::newRow("changed status, other case") << false << "oPeN"
                                                    << "" << unchanged;
        QTest::newRow("new status, put right")
            << true << "open"
            << "Pending" << QStringList{"Closed", "Open", "Pending"};
        QTest::newRow("changed status, put right") << false << "OPEN"
                                                   << "Ended" << QStringList{"Ended", "Open"};
    }
    void duplicateRefused() {
        QFETCH(bool, inserting);
        QFETCH(QString, typed);
        QFETCH(QString, putRight);
        QFETCH(QStringList, after);
        RegisterFixture f;
        addStatuses({"Closed", "Open"});
        Context* c = nullptr;
        auto* browse = start<BrowseStatus>(c, NoRequest);
        BrowseList* list = listOf(browse);
        // Row 0 is "Closed": the row a change edits, and the row an insert starts from.
        list->highlight(0);
        QTest::keyClick(list->view(), inserting ? Qt::Key_Insert : Qt::Key_Return,
                        inserting ? Qt::NoModifier : Qt::ControlModifier);
        auto* entry = qobject_cast<QLineEdit*>(list->editor()->editor(0));
        entry->setText(typed);
        QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(f.messages.titles(), QStringList{"Duplicate Key Error"});
        QVERIFY(f.messages.shown.first().text.startsWith(
            "Adding this record creates a duplicate entry for the key: "));
        // The row stays in edit so the user can put it right; Esc gives the old value back.
        QVERIFY(list->editing());
        if (putRight.isEmpty()) {
            QTest::keyClick(list->editor()->editor(0), Qt::Key_Escape);
            // After Esc the buffer holds "Closed", the highlighted row from before the edit, in
            // both the insert and the change case.
            QCOMPARE(c->STS.STATUS, QString("Closed"));
        } else {
            entry->setText(putRight);
            QTest::keyClick(entry, Qt::Key_Return);
            // Still one message: the corrected value is saved without a second refusal.
            QCOMPARE(f.messages.shown.size(), 1);
            QCOMPARE(list->text(list->highlighted(), 0), putRight);
        }
        QVERIFY(!list->editing());
        QCOMPARE(column(list), after);
        Context ctx;
        QVERIFY(table::Status.open(ctx));
        QCOMPARE(storedStatuses(ctx), after);
        table::Status.close(ctx);
        closeAndFinish(browse);
    }

    // A ViewRecord request offers no updates; pressing Insert and Delete opens no editor and shows
    // no message.
    void viewRequestOffersNoUpdates() {
        RegisterFixture f;
        addStatuses({"Open"});
        Context* c = nullptr;
        auto* browse = start<BrowseStatus>(c, ViewRecord);
        BrowseList* list = listOf(browse);
        for (auto action :
             {BrowseList::Action::Insert, BrowseList::Action::Change, BrowseList::Action::Delete})
            QVERIFY(!list->offers(action));
        QTest::keyClick(list->view(), Qt::Key_Insert);
        QTest::keyClick(list->view(), Qt::Key_Delete);
        QVERIFY(!list->editing());
        QVERIFY(f.messages.shown.isEmpty());
        QCOMPARE(column(list), QStringList{"Open"});
        closeAndFinish(browse);
    }

    // The caller puts a status in the buffer and asks for a choice: choosing hands a row back,
    // closing puts the buffer and position back.
    void selectionContract_data() {
        // `how` is either a button use label for buttonOf or one of the gestures "Enter",
        // "double-click" and "close box". `buffer` is checked only for SelectRecord rows, which is
        // why it is empty in the others.
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("response");
        QTest::addColumn<QString>("buffer");
        const int select = SelectRecord;
        QTest::newRow("Select button") << select << "?SELECT:2" << 1 << "Waiting";
        QTest::newRow("Enter: the default button") << select << "Enter" << 1 << "Waiting";
        QTest::newRow("double-click") << select << "double-click" << 1 << "Waiting";
        QTest::newRow("Close after moving") << select << "?CLOSE" << 2 << "Open";
        QTest::newRow("window closed after moving") << select << "close box" << 2 << "Open";
        QTest::newRow("view: double-click chooses nothing")
            << int(ViewRecord) << "double-click" << 2 << "";
        QTest::newRow("insert: Enter chooses nothing") << int(InsertRecord) << "Enter" << 2 << "";
    }
    void selectionContract() {
        QFETCH(int, request);
        QFETCH(QString, how);
        QFETCH(int, response);
        QFETCH(QString, buffer);
        RegisterFixture f;
        addStatuses({"Closed", "Open", "Waiting"});
        auto ctx = std::make_unique<Context>();
        Context& c = *ctx;
        auto* caller = WindowProcedure::startOnNewContext(
            std::move(ctx), std::make_unique<Caller>(c, TableId::Status), nullptr);
        // Primes the buffer with "Open" and reads it, so the position can be recorded and compared
        // after a cancelled choice.
        c.STS.STATUS = "Open";
        QVERIFY(table::Status.fetch(c, STS_KEYSTATUS));
        const QString position = table::Status.position(c);

        int outcome = 0;
        caller->call(std::make_unique<SelectStatus>(c), request, [&](int r) { outcome = r; });
        // A QPointer, so a window that closed reads as null in the checks further down.
        QPointer<WindowProcedure> select = caller->innermost();
        QVERIFY(select != caller);
        BrowseList* list = listOf(select);
        QAbstractButton* selectButton = buttonOf(select, "?SELECT:2");
        const bool selecting = request == SelectRecord;
        // The Select button is shown, enabled and default only when the request is SelectRecord.
        QCOMPARE(selectButton->isHidden(), !selecting);
        QCOMPARE(selectButton->isEnabled(), selecting);
        QCOMPARE(select->controls().isDefault(select->controls().number(selectButton)), selecting);

        // End moves to the last row, and the buffer follows the highlighted row, as the next line
        // checks.
        QTest::keyClick(list->view(), Qt::Key_End);
        QCOMPARE(c.STS.STATUS, QString("Waiting"));
        if (how == "Enter")
            QTest::keyClick(list->view(), Qt::Key_Return);
        else if (how == "double-click")
            QTest::mouseDClick(
                list->view()->viewport(), Qt::LeftButton, {},
                list->view()
                    ->visualRect(list->view()->model()->index(list->highlighted(), 0))
                    .center());
        else if (how == "close box")
            select->closeWindow();
        else
            QTest::mouseClick(buttonOf(select, how.toLatin1()), Qt::LeftButton);
        // View and insert requests leave the window open; it is closed by hand so the outcome
        // arrives.
        if (!selecting) {
            // Only looked at: nothing was chosen and the window is still there to be closed.
            QVERIFY(select && select->isOpen());
            QTest::mouseClick(buttonOf(select, "?CLOSE"), Qt::LeftButton);
        }
        QCOMPARE(outcome, response);
        QCOMPARE(int(c.glo.Response), response);
        if (selecting) {
            QCOMPARE(c.STS.STATUS, buffer);
            // Only a cancelled choice must restore the position recorded before the call.
            if (response == RequestCancelled)
                QCOMPARE(table::Status.position(c), position);
        }
        closeAndFinish(caller);
    }

    // With no rows, the Select button is disabled, Return and Ctrl+Return leave the window open,
    // and the caller's buffer keeps "Open".
    void emptyTableCanOnlyBeClosed() {
        RegisterFixture f;
        auto ctx = std::make_unique<Context>();
        Context& c = *ctx;
        auto* caller = WindowProcedure::startOnNewContext(
            std::move(ctx), std::make_unique<Caller>(c, TableId::Status), nullptr);
        c.STS.STATUS = "Open";
        int outcome = 0;
        caller->call(std::make_unique<SelectStatus>(c), SelectRecord, [&](int r) { outcome = r; });
        WindowProcedure* select = caller->innermost();
        BrowseList* list = listOf(select);
        QCOMPARE(list->rows(), 0);
        QVERIFY(!buttonOf(select, "?SELECT:2")->isEnabled());
        // Enter presses the default button only while it can be pressed.
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(select->isOpen());
        QTest::mouseClick(buttonOf(select, "?CLOSE"), Qt::LeftButton);
        QCOMPARE(outcome, 2);
        QCOMPARE(c.STS.STATUS, QString("Open"));
        closeAndFinish(caller);
    }

    // Moving over a large table reads only the rows it shows. `anchor` is where the expected row
    // is counted from: the first row, the last, or the first row starting with a letter.
    void pagingAndLocating_data() {
        // Expected index = base + pages * page + rows, where page is the list's page size.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("rows");
        QTest::newRow("opens on the first page") << ""
                                                 << "first" << 0 << 0;
        QTest::newRow("page down twice") << "PgDn PgDn"
                                         << "first" << 2 << 0;
        QTest::newRow("page down, page up") << "PgDn PgUp"
                                            << "first" << 0 << 0;
        // Pressing Down page times from row 0 lands exactly one page below.
        QTest::newRow("down past the page") << "Down*page"
                                            << "first" << 1 << 0;
        QTest::newRow("end: the last row") << "End"
                                           << "last" << 0 << 0;
        QTest::newRow("end, page up") << "End PgUp"
                                      << "last" << -1 << 0;
        QTest::newRow("end, home") << "End Home"
                                   << "first" << 0 << 0;
        // Down on the last row stays there.
        QTest::newRow("end, down stays") << "End Down"
                                         << "last" << 0 << 0;
        // The lowercase "k" is expected to reach the first status starting with "K". lower_bound
        // on "K" finds it because "K" sorts before "K000010".
        QTest::newRow("typed letter, any case") << "k"
                                                << "K" << 0 << 0;
        QTest::newRow("typed letter, then down") << "k Down"
                                                 << "K" << 0 << 1;
        // '~' sorts after every uppercase letter and '5' before every one, so these land on the
        // last and the first row.
        QTest::newRow("letter past every row") << "~"
                                               << "last" << 0 << 0;
        QTest::newRow("letter before every row") << "5"
                                                 << "first" << 0 << 0;
        QTest::newRow("home, up stays") << "Home Up"
                                        << "first" << 0 << 0;
    }
    void pagingAndLocating() {
        QFETCH(QString, keys);
        QFETCH(QString, anchor);
        QFETCH(int, pages);
        QFETCH(int, rows);
        RegisterFixture f(bigRegister_);
        Context* c = nullptr;
        // Snapshot of the read counter taken before the browse opens, so the budget below counts
        // its first page too.
        const quint64 before = reads();
        auto* browse = start<BrowseStatus>(c, NoRequest);
        BrowseList* list = listOf(browse);
        const int page = list->pageSize();
        QVERIFY(page > 3);
        // The list holds one page of rows, not the table; the check is repeated after moving.
        QCOMPARE(list->rows(), page);
        for (const QString& key : keys.split(' ', Qt::SkipEmptyParts)) {
            if (key == "PgDn")
                QTest::keyClick(list->view(), Qt::Key_PageDown);
            else if (key == "PgUp")
                QTest::keyClick(list->view(), Qt::Key_PageUp);
            else if (key == "Home")
                QTest::keyClick(list->view(), Qt::Key_Home);
            else if (key == "End")
                QTest::keyClick(list->view(), Qt::Key_End);
            else if (key == "Down")
                QTest::keyClick(list->view(), Qt::Key_Down);
            else if (key == "Up")
                QTest::keyClick(list->view(), Qt::Key_Up);
            else if (key == "Down*page")
                for (int i = 0; i < page; ++i)
                    QTest::keyClick(list->view(), Qt::Key_Down);
            else
                QTest::keyClicks(list->view(), key);
        }
        int base = 0;
        // Worked example for "K": the letters A to D hold 3847 rows and E to J hold 3846 each, so
        // base = 4 * 3847 + 6 * 3846 = 38464.
        if (anchor == "last")
            base = kBigRows - 1;
        else if (anchor != "first")
            base = int(std::lower_bound(bigSorted_.begin(), bigSorted_.end(), anchor) -
                       bigSorted_.begin());
        // For "End PgUp": base 99999, pages -1, rows 0, so the expected status is at index 99999 -
        // page.
        const QString expected = bigSorted_.at(base + pages * page + rows);
        QCOMPARE(list->text(list->highlighted(), 0), expected);
        QCOMPARE(c->STS.STATUS, expected);
        QCOMPARE(list->rows(), page);
        // A few pages' worth of records at most, out of a hundred thousand.
        const quint64 read = reads() - before;
        // Allows at most twelve pages plus 40 records, far below the 100000 rows; the count read
        // is shown if the check fails.
        QVERIFY2(read < quint64(12 * page + 40), qPrintable(QString::number(read)));
        closeAndFinish(browse);
    }
};

// Generates main(), which runs every private slot above as a test case.
QTEST_MAIN(TestStatusLists)
#include "tst_statuslists.moc"
