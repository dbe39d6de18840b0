/*
 * Tests FormProcedure through SampleForm, called from a Caller that never shows a window: field
 * checks on OK, what each request writes and returns, how unsaved edits and cancelled inserts are
 * undone, refused saves, and toolbar navigation. init builds a fresh temporary register holding
 * one status, employee 7 and project 1 "Bridge", and opens the project table in the shared
 * Context. call hands a new form to the caller and keeps the outcome its callback receives;
 * results are read back through projects, which uses a Context of its own. cleanup closes any
 * window left open, waits until only init's open of the project table remains, then tears
 * everything down in reverse order.
 */
#include "components/Form.h"
#include "data/RelationObject.h"
#include "runtime/window/WindowEngine.h"
#include "support/RegisterRows.h"
#include "support/TemporaryRegister.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace orvalis;

namespace {

// A small project form: a required title, the leader typed as a number and the status typed
// as a text, both with the dictionary's checks.
class SampleForm : public FormProcedure {
public:
    explicit SampleForm(Context& ctx)
        : FormProcedure(ctx, QStringLiteral("SampleForm"), TableId::Project) {}

    // Counts primeRecord calls; outcomes expects exactly one for an insert.
    int primed = 0;

protected:
    void buildWindow() override {
        WindowControls& c = controls();
        auto* layout = new QVBoxLayout(window());
        // Creates, lays out and binds an entry in one step and returns its control number so the
        // caller can mark it required or attach a check; the order of these calls is the control
        // order OK follows.
        const auto entry = [&](const QString& label, ProjectField field, const QString& picture) {
            auto* e = c.create<QLineEdit>(ControlKind::Entry, label);
            layout->addWidget(e);
            bindField(c.number(e), int(field), picture);
            return c.number(e);
        };
        // The title is required but has no dictionary check, so any non-empty text passes.
        c.setRequired(entry("?PRO:TITLE", ProjectField::TITLE, "s40"), true);
        // With the dictionary's check attached, a leader with no employee or a status not in the
        // table fails with "Field contents error".
        checkField(entry("?PRO:PROJECTLEADER", ProjectField::PROJECTLEADER, "n_6"),
                   int(ProjectField::PROJECTLEADER));
        checkField(entry("?PRO:STATUS", ProjectField::STATUS, "s15"), int(ProjectField::STATUS));
        auto* ok = c.create<QPushButton>(ControlKind::Button, "?OK");
        auto* cancel = c.create<QPushButton>(ControlKind::Button, "?CANCEL");
        // The window's title follows the request; a change is titled "Change", which is also the
        // title of the message for an empty required field.
        setRequestTitles("Add", "Change", "View");
        setButtons(c.number(ok), c.number(cancel), 0, {});
    }
    // Seen only for an insert in these tests, before the window shows, so the title entry starts
    // as "Primed".
    void primeRecord() override {
        ++primed;
        ctx().PRO.TITLE = QStringLiteral("Primed");
    }
};

// The caller: never shown, it only calls the form and keeps its outcome.
class Caller : public WindowProcedure {
public:
    explicit Caller(Context& ctx) : WindowProcedure(ctx, QStringLiteral("Caller"), 1) {}
    void buildWindow() override {}
};

} // namespace

class TestForm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TemporaryRegister> register_;
    test::ScriptedMessages* messages_ = nullptr;
    std::unique_ptr<Context> ctx_;
    std::unique_ptr<Caller> caller_;
    // Written by the callback in call and reset there, so QTRY_COMPARE waits for the outcome of
    // the current call, not a past one.
    int outcome_ = 0;

    Context& ctx() { return *ctx_; }

    // Every project as "id|title|leader|status", read through a Context of its own.
    QStringList projects() {
        Context c;
        QStringList out;
        table::Project.open(c);
        table::Project.setOrder(c, PRO_ByProjectId);
        while (table::Project.next(c))
            out << QString("%1|%2|%3|%4")
                       .arg(c.PRO.PROJECTID)
                       .arg(c.PRO.TITLE)
                       .arg(c.PRO.PROJECTLEADER)
                       .arg(c.PRO.STATUS);
        table::Project.close(c);
        return out;
    }

    // The caller holds the project table open with the record read, as a browse does.
    void readProject(qint32 id) {
        ctx().PRO.PROJECTID = id;
        // Leaves project 1 in ctx().PRO, the record the form then works on.
        QVERIFY(table::Project.fetch(ctx(), PRO_ByProjectId).ok());
    }

    QPointer<SampleForm> call(int request) {
        auto form = std::make_unique<SampleForm>(ctx());
        QPointer<SampleForm> p = form.get();
        outcome_ = 0;
        // The caller takes ownership; the QPointer goes null once the form is deleted, as with a
        // delete request that shows no window.
        caller_->call(std::move(form), request, [this](int r) { outcome_ = r; });
        return p;
    }

    QLineEdit* entry(SampleForm* form, const char* label) {
        return form->controls().widget<QLineEdit>(form->controls().find(label));
    }

    // Acts like a user: selecting first makes the keys replace the old text, and editingFinished
    // is when the form copies the entry into the buffer, which outcomes checks straight after.
    static void type(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        emit e->editingFinished();
    }

private slots:
    void init() {
        register_.reset(); // the one a failed test left behind lets go first
        register_ = std::make_unique<test::TemporaryRegister>(
            test::TemporaryRegister::Options{.openTables = false});
        messages_ = &register_->messages;
        ctx_ = std::make_unique<Context>();
        caller_ = std::make_unique<Caller>(*ctx_);
        test::addRow(TableId::Status, {QStringLiteral("Open")});
        // Employee 7 is what makes "7" a valid leader; 99 matches no one.
        test::addRow(TableId::Employee, {qint64(7)});
        test::addRow(TableId::Project, {qint64(1), QStringLiteral("Bridge"), qint64(7), qint64(0),
                                        qint64(0), "Open"});
        // The one open that cleanup expects to remain once every form has closed its own.
        QVERIFY(table::Project.open(ctx()));
    }

    void cleanup() {
        // A form a failed test left open is closed first; every form closes what it opened.
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        // Forms wind down through events, so the count is retried until it drops back to init's
        // single open.
        QTRY_COMPARE(ctx().state(TableId::Project).openCount, 1);
        table::Project.close(ctx());
        // The caller goes before the Context it refers to, and the register last.
        caller_.reset();
        ctx_.reset();
        messages_ = nullptr;
        const bool noFatal = register_->fatal.isEmpty();
        register_.reset();
        QVERIFY2(noFatal, "fatal message");
    }

    // OK accepts every field again in control order; the first that fails keeps the form
    // open with the focus on it, and nothing is written.
    void acceptAllStopsAtFirstFailure_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("leader");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("shown");
        const QString fieldError = "Field contents error";
        // An empty required field is said, in a message titled as the window.
        QTest::newRow("empty title") << ""
                                     << "7"
                                     << "Open"
                                     << "?PRO:TITLE" << QStringList{"Change"};
        // The title comes first in control order, so its message is the only one even though
        // leader and status are also bad.
        QTest::newRow("empty title comes first") << ""
                                                 << "99"
                                                 << "Nope"
                                                 << "?PRO:TITLE" << QStringList{"Change"};
        QTest::newRow("unknown leader") << "Road"
                                        << "99"
                                        << "Open"
                                        << "?PRO:PROJECTLEADER" << QStringList{fieldError};
        QTest::newRow("no leader") << "Road"
                                   << ""
                                   << "Open"
                                   << "?PRO:PROJECTLEADER" << QStringList{fieldError};
        QTest::newRow("unknown status") << "Road"
                                        << "7"
                                        << "Nope"
                                        << "?PRO:STATUS" << QStringList{fieldError};
        // "x7" is not a number, and it is reported in a message titled as the window rather than
        // as "Field contents error".
        QTest::newRow("unreadable number") << "Road"
                                           << "x7"
                                           << "Open"
                                           << "?PRO:PROJECTLEADER" << QStringList{"Change"};
    }
    void acceptAllStopsAtFirstFailure() {
        QFETCH(QString, title);
        QFETCH(QString, leader);
        QFETCH(QString, status);
        QFETCH(QString, focus);
        QFETCH(QStringList, shown);
        readProject(1);
        const QStringList before = projects();
        QPointer<SampleForm> form = call(ChangeRecord);
        QVERIFY(form && form->isOpen());
        QCOMPARE(form->window()->windowTitle(), QString("Change"));
        // setText sends no editingFinished, so the buffer still holds the old values and OK must
        // take each entry itself.
        entry(form, "?PRO:TITLE")->setText(title);
        entry(form, "?PRO:PROJECTLEADER")->setText(leader);
        entry(form, "?PRO:STATUS")->setText(status);
        form->pressOk();
        QCOMPARE(messages_->titles(), shown);
        QVERIFY(form && form->isOpen());
        QCOMPARE(form->window()->focusWidget(), entry(form, qPrintable(focus)));
        QCOMPARE(projects(), before);
        form->pressCancel();
        QTRY_COMPARE(outcome_, int(RequestCancelled));
        QCOMPARE(projects(), before);
    }

    // What each request writes and the outcome it leaves.
    void outcomes_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("answer"); // to "Confirm Delete"
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("after");
        // An insert adds project 2 with the typed title and the leader and status it was given; a
        // change rewrites project 1.
        QTest::newRow("insert") << int(InsertRecord) << 0 << int(RequestCompleted)
                                << QStringList{"1|Bridge|7|Open", "2|Road|7|Open"};
        QTest::newRow("change") << int(ChangeRecord) << 0 << int(RequestCompleted)
                                << QStringList{"1|Road|7|Open"};
        QTest::newRow("view: OK writes nothing")
            << int(ViewRecord) << 0 << int(RequestCancelled) << QStringList{"1|Bridge|7|Open"};
        QTest::newRow("delete confirmed")
            << int(DeleteRecord) << int(ButtonYes) << int(RequestCompleted) << QStringList();
        QTest::newRow("delete refused by the user")
            << int(DeleteRecord) << int(ButtonNo) << int(RequestCancelled)
            << QStringList{"1|Bridge|7|Open"};
    }
    void outcomes() {
        QFETCH(int, request);
        QFETCH(int, answer);
        QFETCH(int, outcome);
        QFETCH(QStringList, after);
        readProject(1);
        // Queued before the call because the delete confirmation is asked while the request
        // starts.
        if (answer)
            messages_->answers << MessageButton(answer);
        QPointer<SampleForm> form = call(request);
        if (request == DeleteRecord) {
            // Deleting shows no window: only the confirmation.
            QVERIFY(!form || !form->window());
            QCOMPARE(messages_->titles(), QStringList{"Confirm Delete"});
        } else {
            QVERIFY(form && form->isOpen());
            if (request == InsertRecord) {
                QCOMPARE(form->primed, 1);
                QCOMPARE(entry(form, "?PRO:TITLE")->text(), QString("Primed"));
                QCOMPARE(ctx().PRO.PROJECTID, 2); // its number is reserved at once
                type(entry(form, "?PRO:PROJECTLEADER"), "7");
                type(entry(form, "?PRO:STATUS"), "Open");
            }
            type(entry(form, "?PRO:TITLE"), "Road");
            QCOMPARE(ctx().PRO.TITLE, QString("Road")); // taken when the entry is left
            form->pressOk();
        }
        QTRY_COMPARE(outcome_, outcome);
        // The outcome is also left in the shared Context's glo.Response for the caller.
        QCOMPARE(int(ctx().glo.Response), outcome);
        QCOMPARE(projects(), after);
    }

    // Leaving a change or a view without saving hands the caller its record back as it passed
    // it, whatever was typed.
    void unsavedEditsLeaveTheBuffer_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<bool>("viaOk");
        QTest::newRow("change, cancelled") << int(ChangeRecord) << false;
        QTest::newRow("view, OK") << int(ViewRecord) << true;
    }
    void unsavedEditsLeaveTheBuffer() {
        QFETCH(int, request);
        QFETCH(bool, viaOk);
        readProject(1);
        QPointer<SampleForm> form = call(request);
        QVERIFY(form && form->isOpen());
        type(entry(form, "?PRO:TITLE"), "Road");
        QCOMPARE(ctx().PRO.TITLE, QString("Road"));
        viaOk ? form->pressOk() : form->pressCancel();
        QTRY_COMPARE(outcome_, int(RequestCancelled));
        // The buffer is back to what readProject left, although "Road" was taken into it while
        // typing.
        QCOMPARE(ctx().PRO.TITLE, QString("Bridge"));
        QCOMPARE(projects(), QStringList{"1|Bridge|7|Open"});
    }

    // Cancelling a new record gives its reserved number back: the next insert gets it again.
    void cancelledInsertGivesBackItsNumber() {
        QPointer<SampleForm> form = call(InsertRecord);
        QVERIFY(form && form->isOpen());
        // The reserved number is held as a stored record, so a second row exists while the form is
        // open.
        QCOMPARE(projects().size(), 2); // the reservation is stored
        form->pressCancel();
        QTRY_COMPARE(outcome_, int(RequestCancelled));
        QCOMPARE(projects(), QStringList{"1|Bridge|7|Open"});
        form = call(InsertRecord);
        QVERIFY(form && form->isOpen());
        QCOMPARE(ctx().PRO.PROJECTID, 2);
        form->window()->close(); // the close box cancels as well
        QTRY_COMPARE(outcome_, int(RequestCancelled));
        QCOMPARE(projects(), QStringList{"1|Bridge|7|Open"});
    }

    // A save the register refuses (another station changed the record meanwhile) is reported
    // and leaves the form open with what the user typed.
    void refusedSaveKeepsTheFormOpen() {
        readProject(1);
        QPointer<SampleForm> form = call(ChangeRecord);
        {
            Context other;
            table::Project.open(other);
            other.PRO.PROJECTID = 1;
            QVERIFY(table::Project.fetch(other, PRO_ByProjectId).ok());
            other.PRO.TITLE = "Elsewhere";
            QVERIFY(relation::Project.change(other).ok());
            table::Project.close(other);
        }
        type(entry(form, "?PRO:TITLE"), "Road");
        form->pressOk();
        // The form's save finds the record changed and reports it instead of writing.
        QCOMPARE(messages_->titles(), QStringList{"Record was not updated"});
        QVERIFY(form && form->isOpen());
        QCOMPARE(entry(form, "?PRO:TITLE")->text(), QString("Road"));
        // The other Context's change stands; the form's text was not written over it.
        QCOMPARE(projects(), QStringList{"1|Elsewhere|7|Open"});
        form->pressCancel();
        QTRY_COMPARE(outcome_, int(RequestCancelled));
    }

    // The frame toolbar's navigation buttons save the record and hand the move to the caller;
    // a form that only views ignores them.
    void toolbarNavigationSavesAndHandsOver_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("saved");
        QTest::newRow("next") << int(ChangeRecord) << 3009 << true;
        QTest::newRow("save and add") << int(ChangeRecord) << 3001 << true;
        QTest::newRow("not a move") << int(ChangeRecord) << 3002 << false;
        QTest::newRow("view") << int(ViewRecord) << 3009 << false;
    }
    void toolbarNavigationSavesAndHandsOver() {
        QFETCH(int, request);
        QFETCH(int, button);
        QFETCH(bool, saved);
        readProject(1);
        QPointer<SampleForm> form = call(request);
        type(entry(form, "?PRO:TITLE"), "Road");
        // Delivers the toolbar button's id to the form as if pressed.
        form->post(button);
        if (saved) {
            QTRY_COMPARE(outcome_, int(RequestCompleted));
            // The caller learns which move was asked through glo.NavRequest.
            QCOMPARE(ctx().glo.NavRequest, button);
            QCOMPARE(projects(), QStringList{"1|Road|7|Open"});
        } else {
            // A short wait gives a posted command time to act before checking that the form is
            // still open.
            QTest::qWait(20);
            QVERIFY(form && form->isOpen());
            form->pressCancel();
            QTRY_COMPARE(outcome_, int(RequestCancelled));
            QCOMPARE(ctx().glo.NavRequest, 0);
            QCOMPARE(projects(), QStringList{"1|Bridge|7|Open"});
        }
    }
};

QTEST_MAIN(TestForm)
#include "tst_form.moc"
