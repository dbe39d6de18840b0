/*
 * Qt Test cases for the state list, used both on its own as a maintenance list and as the lookup
 * an employee form calls with SelectRecord. startMaintenance starts the list on its own Context
 * with the request placed in glo.Request, while lookup pushes it from a Caller and reads the
 * result and buffer afterwards. storedStates reads the table back on a separate Context in code
 * order, so checks never depend on the list's own buffer. Each test builds its RegisterFixture
 * locally, so the register lasts only for that function.
 */
#include "projects/BrowseFixture.h"
#include "support/RegisterRows.h"

#include "components/BrowseEditor.h"
#include "employees/SelectState.h"

#include <QComboBox>
#include <QLineEdit>

using namespace orvalis;
using namespace orvalis::test;

namespace {

// Alaska's name is stored in lower case to show that the name order ignores case.
void addStates() {
    addRow(TableId::State, {QString("TX"), QString("Texas")});
    addRow(TableId::State, {QString("CA"), QString("California")});
    addRow(TableId::State, {QString("NY"), QString("New York")});
    addRow(TableId::State, {QString("AK"), QString("alaska")});
}

// Every state as "code name", by code.
QStringList storedStates() {
    // A separate Context, so reading the table does not disturb the buffer of a list that is still
    // open.
    Context c;
    QStringList out;
    table::State.open(c);
    table::State.setOrder(c, STA_STATECODEKEY);
    // next returns false after the last row, ending the walk; each entry reads e.g. "CA
    // California".
    while (table::State.next(c))
        out << c.STA.STATECODE + ' ' + c.STA.STATENAME;
    table::State.close(c);
    return out;
}

// The request must be in glo.Request before SelectState is built on the Context. The raw Context
// pointer goes out through ctxOut because the unique_ptr is moved, and the returned SelectState
// stays owned by the started procedure.
SelectState* startMaintenance(Context*& ctxOut, int request = NoRequest) {
    auto ctx = std::make_unique<Context>();
    ctxOut = ctx.get();
    ctx->glo.Request = quint8(request);
    auto procedure = std::make_unique<SelectState>(*ctx);
    SelectState* p = procedure.get();
    WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), nullptr);
    return p;
}

void doubleClickHighlighted(BrowseList* list) {
    // visualRect is in viewport coordinates, so the double-click goes to the viewport at the
    // centre of column 0 of the highlighted row.
    QTest::mouseDClick(
        list->view()->viewport(), Qt::LeftButton, {},
        list->view()->visualRect(list->view()->model()->index(list->highlighted(), 0)).center());
}

} // namespace

class TestSelectState : public QObject {
    Q_OBJECT
private slots:
    // The maintenance list: by name whatever the case, a letter locates, rows are edited where
    // they stand and the Select button is nowhere.
    void maintenanceList() {
        RegisterFixture f;
        addStates();
        // Employee 1 lives in NY, so the recode and delete below can show that the employee row is
        // left untouched.
        addRow(TableId::Employee, {qint64(1), qint64(0), "Ann", "", "Lee", "", "", "", "NY"});
        Context* c = nullptr;
        SelectState* states = startMaintenance(c);
        QCOMPARE(states->window()->windowTitle(), QString("Select state..."));
        BrowseList* list = listOf(states);
        QCOMPARE(column(list, 1), (QStringList{"alaska", "California", "New York", "Texas"}));
        // Started alone with no request, the list hides its Select button.
        QVERIFY(buttonOf(states, "?SELECT")->isHidden());

        // The locator matches names without regard to case: "N" finds New York and "t" finds
        // Texas.
        QTest::keyClicks(list->view(), "N");
        QCOMPARE(list->text(list->highlighted(), 1), QString("New York"));
        QTest::keyClicks(list->view(), "t");
        QCOMPARE(list->text(list->highlighted(), 1), QString("Texas"));

        // A double-click changes the row in place: recoding a state leaves employees alone.
        list->highlight(2);
        doubleClickHighlighted(list);
        QVERIFY(list->editing());
        auto* code = qobject_cast<QLineEdit*>(list->editor()->editor(0));
        QCOMPARE(code->text(), QString("NY"));
        code->setText("NX");
        QTest::keyClick(code, Qt::Key_Return);
        QVERIFY(!list->editing());
        // Only the code changed; the name is kept.
        QVERIFY(storedStates().contains("NX New York"));

        // Insert: an editor over each column; Enter saves.
        QTest::keyClick(list->view(), Qt::Key_Insert);
        QTest::keyClicks(list->editor()->editor(0), "WA");
        QTest::keyClicks(list->editor()->editor(1), "Washington");
        QTest::keyClick(list->editor()->editor(1), Qt::Key_Return);
        QCOMPARE(column(list, 1),
                 (QStringList{"alaska", "California", "New York", "Texas", "Washington"}));

        // Delete, confirmed: the employee keeps the code of the state that went.
        list->highlight(2);
        QTest::keyClick(list->view(), Qt::Key_Delete);
        QCOMPARE(f.messages.titles(), QStringList{"Confirm Delete"});
        // The NX row is gone, leaving the other four in code order.
        QCOMPARE(storedStates(),
                 (QStringList{"AK alaska", "CA California", "TX Texas", "WA Washington"}));
        Context e;
        QVERIFY(table::Employee.open(e));
        e.EMP.EMPLOYEEID = 1;
        QVERIFY(table::Employee.fetch(e, EMP_EmployeeIdKey));
        // The employee still holds "NY" although no state now carries that code.
        QCOMPARE(e.EMP.STATECODE, QString("NY"));
        table::Employee.close(e);
        closeAndFinish(states);
    }

    // Codes are unique whatever their case; names may repeat.
    void duplicates_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("same code") << "TX"
                                   << "Tejas" << QStringList{"Duplicate Key Error"};
        // "tx" collides with "TX", so code uniqueness ignores case.
        QTest::newRow("same code, other case") << "tx"
                                               << "Tejas" << QStringList{"Duplicate Key Error"};
        // A repeated name under a new code is accepted without any message.
        QTest::newRow("same name, new code") << "TZ"
                                             << "Texas" << QStringList{};
    }
    void duplicates() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, messages);
        RegisterFixture f;
        addStates();
        Context* c = nullptr;
        SelectState* states = startMaintenance(c);
        BrowseList* list = listOf(states);
        QTest::keyClick(list->view(), Qt::Key_Insert);
        qobject_cast<QLineEdit*>(list->editor()->editor(0))->setText(code);
        qobject_cast<QLineEdit*>(list->editor()->editor(1))->setText(name);
        // Enter is pressed in the code editor, but it saves the whole row.
        QTest::keyClick(list->editor()->editor(0), Qt::Key_Return);
        QCOMPARE(f.messages.titles(), messages);
        if (!messages.isEmpty()) {
            QCOMPARE(f.messages.shown.first().text,
                     QString("Adding this record creates a duplicate entry for the key: "
                             "Select State"));
            // A refused row stays in edit until Escape abandons it.
            QVERIFY(list->editing());
            QTest::keyClick(list->editor()->editor(0), Qt::Key_Escape);
        }
        // Four states were seeded, so a fifth appears only when the insert is accepted.
        QCOMPARE(storedStates().size(), messages.isEmpty() ? 5 : 4);
        closeAndFinish(states);
    }

    // The employee form's lookup: it opens on the state in the buffer, Enter chooses, closing
    // gives the buffer back.
    void lookup_data() {
        QTest::addColumn<QString>("code"); // the form's code, fetched into the buffer
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("response");
        QTest::addColumn<QString>("buffer");
        // The list opens on the buffered state, and Enter chooses it, giving 1.
        QTest::newRow("TX, Enter") << "TX"
                                   << "Texas"
                                   << "Enter" << 1 << "TX";
        // From Texas, Up lands on New York in name order, and the double-click chooses it.
        QTest::newRow("TX, down, double-click") << "TX"
                                                << "Texas"
                                                << "Up double-click" << 1 << "NY";
        // An unknown code finds no state, so the list opens on its first row in name order.
        QTest::newRow("unknown code: from the start") << "ZZ"
                                                      << "alaska"
                                                      << "Enter" << 1 << "AK";
        // Closing after a move gives 2 and restores the code the buffer held on entry.
        QTest::newRow("CA, moved, closed") << "CA"
                                           << "California"
                                           << "Down close" << 2 << "CA";
    }
    void lookup() {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QFETCH(QString, how);
        QFETCH(int, response);
        QFETCH(QString, buffer);
        RegisterFixture f;
        addStates();
        auto ctx = std::make_unique<Context>();
        Context& c = *ctx;
        auto* caller = WindowProcedure::startOnNewContext(
            std::move(ctx), std::make_unique<Caller>(c, TableId::State), nullptr);
        c.STA.STATECODE = code;
        // When the code is unknown the name is cleared, so the buffer carries only the typed code
        // into the list.
        if (!table::State.fetch(c, STA_STATECODEKEY))
            c.STA.STATENAME.clear();
        int outcome = 0;
        caller->call(std::make_unique<SelectState>(c), SelectRecord, [&](int r) { outcome = r; });
        QPointer<WindowProcedure> select = caller->innermost();
        BrowseList* list = listOf(select);
        QCOMPARE(list->text(list->highlighted(), 1), shown);
        QAbstractButton* selectButton = buttonOf(select, "?SELECT");
        QVERIFY(selectButton->isEnabled());
        // Enter on the list acts through the Select button, which must be the default control.
        QVERIFY(select->controls().isDefault(select->controls().number(selectButton)));
        // In lookup mode the list still offers Insert.
        QVERIFY(list->offers(BrowseList::Action::Insert));
        // Each space-separated step is acted out in order; any word not named here clicks the
        // Close button.
        for (const QString& step : how.split(' ')) {
            if (step == "Up")
                QTest::keyClick(list->view(), Qt::Key_Up);
            else if (step == "Down")
                QTest::keyClick(list->view(), Qt::Key_Down);
            else if (step == "Enter")
                QTest::keyClick(list->view(), Qt::Key_Return);
            else if (step == "double-click")
                doubleClickHighlighted(list);
            else
                QTest::mouseClick(buttonOf(select, "?CLOSE"), Qt::LeftButton);
        }
        QCOMPARE(outcome, response);
        QCOMPARE(c.STA.STATECODE, buffer);
        closeAndFinish(caller);
    }

    void viewOffersNoUpdates() {
        RegisterFixture f;
        addStates();
        Context* c = nullptr;
        // ViewRecord makes the maintenance list read-only.
        SelectState* states = startMaintenance(c, ViewRecord);
        BrowseList* list = listOf(states);
        QTest::keyClick(list->view(), Qt::Key_Insert);
        doubleClickHighlighted(list);
        // Neither Insert nor a double-click opens an editor when viewing.
        QVERIFY(!list->editing());
        QTest::keyClick(list->view(), Qt::Key_Delete);
        // Delete asks nothing and removes nothing, so no message appears and four states remain.
        QVERIFY(f.messages.shown.isEmpty());
        QCOMPARE(storedStates().size(), 4);
        closeAndFinish(states);
    }
};

QTEST_MAIN(TestSelectState)
#include "tst_selectstate.moc"
