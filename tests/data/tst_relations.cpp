/*
 * Tests how relation objects insert, number, check, change and delete records across linked
 * tables. Each test builds a Fixture: a temporary register whose backend is a FaultyBackend, with
 * hooks (beforeWrite, afterSeek, beforeBegin, readOnly) that fail or slow chosen operations.
 * Results are checked by reading the register through a separate read-only connection into sorted
 * "table|field|…|" texts. Expected lists are derived from a snapshot taken before the operation,
 * using without() and replaced(). main can also run a helper as a child process, so that tests can
 * start extra copies of this executable to act as other stations on the same register.
 */
#include "FaultyBackend.h"

#include "data/ErrorReporter.h"
#include "data/RelationObject.h"
#include "runtime/DayNumber.h"
#include "store/CaseFold.h"
#include "support/TemporaryRegister.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

using namespace orvalis;
using store::ErrorKind;
using store::Status;
using test::FaultyBackend;

namespace {

// The identifying and linking fields of every record in the register, one text per record
// ("tasks|10|1|"), read through a connection of its own.
QStringList registerContents(const QString& path) {
    // For each table, the fields printed after its physical name, each followed by '|'. For
    // example, a project with number 1, leader 7 and status "open" reads "PROJECT|1|7|open|", and
    // an employee with an empty STATECODE reads "EMPLOYEE|7||".
    const std::vector<std::pair<TableId, std::vector<const char*>>> kTables = {
        {TableId::Project, {"PROJECTID", "PROJECTLEADER", "STATUS"}},
        {TableId::Tasks, {"TASKID", "PROJECTID"}},
        {TableId::Assigned, {"EMPLOYEEID", "TASKID"}},
        {TableId::Status, {"STATUS"}},
        {TableId::Employee, {"EMPLOYEEID", "STATECODE"}},
        {TableId::Phone, {"EMPLOYEEID", "PHONETYPE"}},
    };
    QStringList rows;
    // A Database of its own, opened read-only, so the texts show what was stored rather than what
    // the fixture's connection has buffered.
    store::Database db;
    db.setReadOnly(true);
    db.setLocation(path);
    for (const auto& [id, fields] : kTables) {
        store::Table table(db, tableDef(id));
        store::GenericRecord buffer(table.def());
        // The state points at the buffer, so each successful next() leaves the current record's
        // values in `buffer`.
        store::TableState state{&buffer};
        if (!table.open(state))
            continue; // the table was never created
        // The order of reading does not matter, because the rows are sorted at the end.
        table.setStoredOrder(state);
        while (table.next(state)) {
            // The row starts with the physical name, not the label, which is why tasks appear as
            // "tasks|…" while other tables are upper-case.
            QString row = table.def().physicalName + u'|';
            for (const char* field : fields)
                row += store::toText(
                           buffer.value(table.def().fieldIndex(QString::fromLatin1(field)))) +
                       u'|';
            rows << row;
        }
    }
    // Sorting makes comparisons independent of table and record order; replaced() sorts again
    // after its edits for the same reason.
    rows.sort();
    return rows;
}

// A fresh register, every table open, behind a backend with fault hooks.
struct Fixture : test::TemporaryRegister {
    // The same object the base class owns through its unique_ptr. It is kept as a raw pointer so
    // tests can set hooks and read counters for as long as the fixture lives.
    FaultyBackend* backend;

    // Delegates so that the one new backend is both handed to TemporaryRegister and remembered in
    // `backend`.
    Fixture() : Fixture(new FaultyBackend) {}
    explicit Fixture(FaultyBackend* faulty)
        : TemporaryRegister({.backend = std::unique_ptr<store::Backend>(faulty)}), backend(faulty) {
    }

    // Read through a connection separate from the fixture's own `ctx`.
    QStringList contents() { return registerContents(path()); }

    // Reads the record whose first field is `id` into the table's buffer.
    bool read(TableId table, qint64 id) {
        // Clearing first keeps values from an earlier read from taking part in the fetch.
        TableObject& t = tableObject(table);
        t.clear(ctx);
        // Only field 0 is set and key 0 is used. This relies on the first field being what key 0
        // looks up by, as it is for every table this is used on.
        ctx.state(table).buffer->setValue(0, id);
        // Returns only whether the fetch succeeded; on success the found record is in the table's
        // buffer in `ctx`.
        return t.fetch(ctx, Key{table, 0}).ok();
    }

    // A register with statuses, employees with phones and assignments, projects and tasks:
    // employee 1 has two phones and no assignment; employee 2 has a phone and is assigned to
    // task 10, as is employee 3; project 1 has tasks 10 and 11, project 2 none.
    void addSample() {
        // Statuses and employees go in before the projects, phones and assignments that name them.
        add(TableId::Status, {QStringLiteral("Open")});
        add(TableId::Employee, {qint64(1)});
        add(TableId::Employee, {qint64(2)});
        add(TableId::Employee, {qint64(3)});
        add(TableId::Phone, {qint64(1), QStringLiteral("H")});
        add(TableId::Phone, {qint64(1), QStringLiteral("W")});
        add(TableId::Phone, {qint64(2), QStringLiteral("H")});
        // Project values are in field order: number, title, leader, two zero fields, then status.
        add(TableId::Project, {qint64(1), QStringLiteral("Bridge"), qint64(1), qint64(0), qint64(0),
                               QStringLiteral("Open")});
        add(TableId::Project, {qint64(2), QStringLiteral("Tunnel"), qint64(2), qint64(0), qint64(0),
                               QStringLiteral("Open")});
        add(TableId::Tasks, {qint64(10), qint64(1)});
        add(TableId::Tasks, {qint64(11), qint64(1)});
        // Assignment values are employee first, then task, matching the "ASSIGNED|employee|task|"
        // texts.
        add(TableId::Assigned, {qint64(2), qint64(10)});
        add(TableId::Assigned, {qint64(3), qint64(10)});
    }
};

// Removes one copy of each row in `gone`. A row that is not there is reported by appending a
// marker text, so a comparison fails and shows the row. Order is kept, so a sorted input stays
// sorted.
QStringList without(QStringList rows, const QStringList& gone) {
    for (const auto& row : gone)
        if (!rows.removeOne(row))
            rows << QStringLiteral("(missing before: %1)").arg(row);
    return rows;
}

// Applies "old row>new row" replacements.
QStringList replaced(QStringList rows, const QStringList& changes) {
    // Each change is "old>new". A missing old row is reported the same way as in without().
    for (const auto& change : changes) {
        const QStringList parts = change.split(u'>');
        const qsizetype at = rows.indexOf(parts.at(0));
        if (at < 0)
            rows << QStringLiteral("(missing before: %1)").arg(parts.at(0));
        else
            rows[at] = parts.at(1);
    }
    // A replaced row can move in sort order, e.g. "PROJECT|1|…" becoming "PROJECT|5|…".
    rows.sort();
    return rows;
}

// Matches on the table's label, which is how the alias "ALT" is told apart from Tasks. An unknown
// name aborts the whole run through qFatal.
TableId tableNamed(const QString& name) {
    for (int t = 0; t < kTableCount; ++t)
        if (tableDef(TableId(t)).label == name)
            return TableId(t);
    qFatal("no table %s", qPrintable(name));
}

// A generic failure; its text appears in the user messages as "(injected failure)".
Status failure(const char* why = "injected failure") {
    return Status(ErrorKind::Failed, QString::fromLatin1(why));
}

// Child processes. Each works on the register at `path` and reports on stdout.

// Inserts `count` tasks, each numbered at begin insert, leaving a little time between reading
// the last number and storing the next, as a busy station would.
int insertTasks(const QString& path, int count) {
    auto faulty = std::make_unique<FaultyBackend>();
    faulty->afterSeek = [](const QString&, store::Seek how) {
        if (how == store::Seek::Last)
            QThread::msleep(2);
    };
    theRegister().setBackend(std::move(faulty));
    setRegisterLocation(path);
    test::ScriptedMessages messages; // "Auto Increment Error" is answered yes
    Context ctx;
    if (!relation::Tasks.open(ctx))
        return 2;
    // Each task is numbered by beginInsert, then given a title and stored by insert, exactly as a
    // form would.
    for (int i = 0; i < count; ++i) {
        if (!relation::Tasks.beginInsert(ctx))
            return 3;
        ctx.TAS.TITLE = QStringLiteral("Task %1").arg(i);
        if (!relation::Tasks.insert(ctx))
            return 4;
    }
    // Closing before returning lets the parent read the register once both children have exited.
    relation::Tasks.close(ctx);
    return 0;
}

// Renumbers project 1 to 2; stops for good at the given point: "halfway" (in the middle of
// carrying the new number to the tasks) or "committed" (after the change was stored).
int renumberAndHang(const QString& path, const QString& where) {
    auto faulty = std::make_unique<FaultyBackend>();
    // Counts every kind of write to "tasks", since the hook ignores the operation.
    int taskWrites = 0;
    auto hang = [](const char* word) {
        std::printf("%s\n", word);
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    };
    if (where == QLatin1String("halfway"))
        faulty->beforeWrite = [&](FaultyBackend::Op, const QString& table) {
            if (table == QLatin1String("tasks") && ++taskWrites == 25)
                hang("halfway");
            return Status();
        };
    theRegister().setBackend(std::move(faulty));
    setRegisterLocation(path);
    test::ScriptedMessages messages;
    Context ctx;
    if (!relation::Project.open(ctx))
        return 2;
    // Project 1 is fetched into the buffer first, so that change() knows the original number it is
    // replacing.
    ctx.PRO.PROJECTID = 1;
    if (!table::Project.fetch(ctx, PRO_ByProjectId))
        return 3;
    // Only the number is edited, so the change to carry to the tasks is 1 to 2.
    ctx.PRO.PROJECTID = 2;
    if (!relation::Project.change(ctx))
        return 4;
    hang("committed");
    return 0;
}

} // namespace

class TestRelations : public QObject {
    Q_OBJECT
private slots:
    // Opening one relation opens every table of the register, and closing it closes them all
    // again. The failure message names the table that stayed shut.
    void openingOpensEveryRelatedTable() {
        Fixture f;
        Context ctx;
        QVERIFY(relation::Assigned.open(ctx));
        for (int t = 0; t < kTableCount; ++t)
            QVERIFY2(tableObject(TableId(t)).isOpen(ctx), qPrintable(tableDef(TableId(t)).label));
        relation::Assigned.close(ctx);
        for (int t = 0; t < kTableCount; ++t)
            QVERIFY(!tableObject(TableId(t)).isOpen(ctx));
    }

    // beginInsert fills in defaults and discards values left in the buffer. Start date is today
    // and completion today + 30; an employee starts single ("S") and hired today; status and title
    // come back empty. None of this may show a message.
    void defaultsOfNewRecords() {
        Fixture f;
        const qint32 today = todayDayNumber();
        f.ctx.PRO.TITLE = QStringLiteral("left over");
        QVERIFY(relation::Project.beginInsert(f.ctx));
        QCOMPARE(f.ctx.PRO.STARTDATE, today);
        QCOMPARE(f.ctx.PRO.COMPLETIONDATE, today + 30);
        QCOMPARE(f.ctx.PRO.TITLE, QString());
        QVERIFY(relation::Employee.beginInsert(f.ctx));
        QCOMPARE(f.ctx.EMP.MARITALSTATUS, QStringLiteral("S"));
        QCOMPARE(f.ctx.EMP.DATEHIRED, today);
        f.ctx.STS.STATUS = QStringLiteral("left over");
        QVERIFY(relation::Status.beginInsert(f.ctx));
        QCOMPARE(f.ctx.STS.STATUS, QString());
        QVERIFY(f.messages.shown.isEmpty());
    }

    // Expected numbers are highest remaining + 1, not the first gap. With 5 projects, deleting 5
    // leaves 4 as highest, giving 5; deleting 3 leaves 5 as highest, giving 6. A cancelled insert
    // gives its number back, so the next one is the same again. "existing" records are numbered
    // 1..existing, and "deleted" names the one removed (0: none).
    void numbering_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<bool>("cancelFirst");
        QTest::addColumn<int>("number");
        QTest::newRow("first project") << "Project" << 0 << 0 << false << 1;
        QTest::newRow("highest deleted") << "Project" << 5 << 5 << false << 5;
        QTest::newRow("middle deleted") << "Project" << 5 << 3 << false << 6;
        QTest::newRow("cancelled") << "Project" << 5 << 0 << true << 6;
        QTest::newRow("first task") << "Tasks" << 0 << 0 << false << 1;
        QTest::newRow("task after cancel") << "Tasks" << 2 << 0 << true << 3;
        QTest::newRow("task through the alias") << "ALT" << 2 << 1 << false << 3;
        QTest::newRow("employee") << "Employee" << 3 << 3 << false << 3;
    }
    void numbering() {
        QFETCH(QString, table);
        QFETCH(int, existing);
        QFETCH(int, deleted);
        QFETCH(bool, cancelFirst);
        QFETCH(int, number);
        Fixture f;
        const TableId id = tableNamed(table);
        RelationObject& relation = relationObject(id);
        // Taken before beginInsert, because beginInsert writes the new number into field 0 of this
        // buffer.
        store::Record& buffer = *f.ctx.state(id).buffer;
        for (int n = 1; n <= existing; ++n)
            f.add(id, {qint64(n)});
        if (deleted) {
            QVERIFY(f.read(id, deleted));
            QVERIFY(tableObject(id).tryRemove(f.ctx));
        }
        // The first beginInsert must already produce `number`, and cancelInsert must release it,
        // for the second to produce the same.
        if (cancelFirst) {
            QVERIFY(relation.beginInsert(f.ctx));
            QCOMPARE(store::toInteger(buffer.value(0)), qint64(number));
            relation.cancelInsert(f.ctx);
        }
        QVERIFY(relation.beginInsert(f.ctx));
        QCOMPARE(store::toInteger(buffer.value(0)), qint64(number));
        // The number is reserved at once: another window sees the record.
        Context other;
        QVERIFY(tableObject(id).open(other));
        other.state(id).buffer->setValue(0, qint64(number));
        QVERIFY(tableObject(id).fetch(other, Key{id, 0}));
        tableObject(id).close(other);
        QVERIFY(f.messages.shown.isEmpty());
    }

    // Another station stores the number this one has just read as the last + 1: the store
    // refuses the second copy, also where the key allows duplicates, and the next number is
    // taken without troubling the user.
    void numberTakenMeanwhile_data() {
        QTest::addColumn<QString>("table");
        QTest::newRow("project") << "Project";
        QTest::newRow("task") << "Tasks";
        QTest::newRow("employee") << "Employee";
    }
    void numberTakenMeanwhile() {
        QFETCH(QString, table);
        Fixture f;
        const TableId id = tableNamed(table);
        f.add(id, {qint64(1)});
        f.add(id, {qint64(2)});
        const QString physical = tableDef(id).physicalName;
        bool taken = false;
        f.backend->afterSeek = [&](const QString& name, store::Seek how) {
            // `taken` makes this fire once; otherwise the relation's retry, which seeks the last
            // record again, would insert yet another record.
            if (taken || name != physical || how != store::Seek::Last)
                return;
            taken = true;
            store::Values values;
            // Builds a full row of empty values from the table's field definitions, so the direct
            // insert has a value for every field.
            for (const auto& field : tableDef(id).fields)
                values.push_back(store::emptyValue(field));
            values[0] = qint64(3);
            // The inner backend has no fault hooks, so this insert is not itself counted or
            // failed.
            const int handle = f.backend->inner().attach(tableDef(id)).value();
            QVERIFY(f.backend->inner().insert(handle, values).ok());
        };
        QVERIFY(relationObject(id).beginInsert(f.ctx));
        QVERIFY(taken);
        QCOMPARE(store::toInteger(f.ctx.state(id).buffer->value(0)), qint64(4));
        QVERIFY(f.messages.shown.isEmpty());
    }

    // From the rows: the user is asked after each third failure in a row, and "yes" restarts the
    // count. With 4 failures, failures 1–3 are followed by a question answered yes; failure 4 is
    // followed by a success, so one question in all. With 6 failures, the sixth brings a second
    // question, answered no.
    void numberingGivesUp_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<QList<MessageButton>>("answers");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<int>("questions");
        QTest::newRow("two failures") << 2 << QList<MessageButton>{} << true << 0;
        QTest::newRow("three, then no") << 3 << QList<MessageButton>{ButtonNo} << false << 1;
        QTest::newRow("four, then yes") << 4 << QList<MessageButton>{ButtonYes} << true << 1;
        QTest::newRow("six, yes, no")
            << 6 << QList<MessageButton>{ButtonYes, ButtonNo} << false << 2;
    }
    void numberingGivesUp() {
        QFETCH(int, failures);
        QFETCH(QList<MessageButton>, answers);
        QFETCH(bool, numbered);
        QFETCH(int, questions);
        Fixture f;
        f.messages.answers = answers;
        int inserts = 0;
        // Only inserts into the physical table "PROJECT" are refused, and each is refused as
        // Locked.
        f.backend->beforeWrite = [&](FaultyBackend::Op op, const QString& table) {
            if (op == FaultyBackend::Op::Insert && table == QLatin1String("PROJECT") &&
                ++inserts <= failures)
                return Status(ErrorKind::Locked, QStringLiteral("database is locked"));
            return Status();
        };
        QCOMPARE(relation::Project.beginInsert(f.ctx).ok(), numbered);
        QCOMPARE(f.messages.shown.size(), questions);
        for (const auto& m : f.messages.shown) {
            QCOMPARE(m.title, QStringLiteral("Auto Increment Error"));
            QCOMPARE(m.text, QStringLiteral("Attempts to automatically number this record have "
                                            "failed.  Error: database is locked. Try Again?"));
        }
        // A numbered reservation is a record with just the number: leader 0 and an empty status.
        QCOMPARE(f.contents(), numbered ? QStringList{"PROJECT|1|0||"} : QStringList{});
    }

    // Insert stores the form's record over the reserved one; a failed check stores nothing and
    // keeps the reservation.
    void insertOverTheReservedRecord() {
        // Employee 7 and status "Open" exist, so leader 7 will pass and leader 8 will not.
        Fixture f;
        f.add(TableId::Employee, {qint64(7)});
        f.add(TableId::Status, {QStringLiteral("Open")});
        QVERIFY(relation::Project.beginInsert(f.ctx));
        f.ctx.PRO.TITLE = QStringLiteral("Bridge");
        f.ctx.PRO.PROJECTLEADER = 8;
        // Lower-case "open" passes against "Open"; the status lookup ignores case (see "status in
        // any case" in fieldChecks).
        f.ctx.PRO.STATUS = QStringLiteral("open");
        QVERIFY(!relation::Project.insert(f.ctx));
        QCOMPARE(f.messages.titles(), QStringList{"Field contents error"});
        // After the failed check, the reservation "PROJECT|1|0||" is still there and nothing the
        // form held was stored.
        QCOMPARE(f.contents(), (QStringList{"EMPLOYEE|7||", "PROJECT|1|0||", "STATUS|Open|"}));
        f.ctx.PRO.PROJECTLEADER = 7;
        QVERIFY(relation::Project.insert(f.ctx));
        QCOMPARE(f.contents(), (QStringList{"EMPLOYEE|7||", "PROJECT|1|7|open|", "STATUS|Open|"}));
        // After a successful insert, the reservation has become the real record, so cancelling
        // must not delete it.
        relation::Project.cancelInsert(f.ctx); // nothing reserved any more: nothing removed
        QVERIFY(f.read(TableId::Project, 1));
        QCOMPARE(f.ctx.PRO.TITLE, QStringLiteral("Bridge"));
        // Without automatic numbers the record is simply stored.
        QVERIFY(relation::Assigned.beginInsert(f.ctx));
        f.ctx.ASS.EMPLOYEEID = 7;
        f.ctx.ASS.TASKID = 1;
        QVERIFY(relation::Assigned.insert(f.ctx));
        QVERIFY(f.contents().contains("ASSIGNED|7|1|"));
    }

    // A failed check names the value it did not find, so that a project left with a status
    // that has since been deleted says which one.
    void fieldChecks_data() {
        // "field" is the number of the field checked; validateField returns it on failure and 0 on
        // success. The rows use 3 for the leader, 6 for the status and 2 for a field that has no
        // check.
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("leader");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("failedText");
        QTest::addColumn<QString>("missing");
        const QString leader =
            "The value of Enter Project Leader must be found in the Employee file.";
        const QString status =
            "The value of Select Project Status must be found in the Status file.";
        // Leader 0 fails like any absent number; a blank status gets its own wording; "OPEN" is
        // accepted for the stored "Open".
        QTest::newRow("leader is an employee") << 3 << 7 << ""
                                               << ""
                                               << "";
        QTest::newRow("leader is nobody")
            << 3 << 8 << "" << leader << "The number 8 is not in the Employee file.";
        QTest::newRow("no leader")
            << 3 << 0 << "" << leader << "The number 0 is not in the Employee file.";
        QTest::newRow("status in any case") << 6 << 0 << "OPEN"
                                            << ""
                                            << "";
        QTest::newRow("unknown status")
            << 6 << 0 << "Closed" << status << "\"Closed\" is not in the Status file.";
        QTest::newRow("blank status")
            << 6 << 0 << "" << status << "A blank value is not in the Status file.";
        QTest::newRow("unchecked field") << 2 << 0 << ""
                                         << ""
                                         << "";
    }
    void fieldChecks() {
        QFETCH(int, field);
        QFETCH(int, leader);
        QFETCH(QString, status);
        QFETCH(QString, failedText);
        QFETCH(QString, missing);
        Fixture f;
        f.add(TableId::Employee, {qint64(7)});
        f.add(TableId::Employee, {qint64(9)});
        f.add(TableId::Status, {QStringLiteral("Open")});
        // The looked-up tables' buffers and positions stay where the caller had them.
        QVERIFY(f.read(TableId::Employee, 9));
        f.ctx.EMP.LASTNAME = QStringLiteral("edited");
        const QString position = table::Employee.position(f.ctx);
        f.ctx.STS.STATUS = QStringLiteral("typed");
        f.ctx.PRO.PROJECTLEADER = leader;
        f.ctx.PRO.STATUS = status;
        // The same check is made twice, silently and then with messages. Both must return the same
        // result, and only the second may show anything.
        const int quiet = relation::Project.validateField(f.ctx, field, false);
        QVERIFY(f.messages.shown.isEmpty());
        const int shown = relation::Project.validateField(f.ctx, field, true);
        QCOMPARE(quiet, failedText.isEmpty() ? 0 : field);
        QCOMPARE(shown, quiet);
        if (failedText.isEmpty()) {
            QVERIFY(f.messages.shown.isEmpty());
        } else {
            QCOMPARE(f.messages.titles(), QStringList{"Field contents error"});
            QCOMPARE(f.messages.shown.at(0).text, failedText);
            // The detail's first line names the value that was not found.
            QCOMPARE(f.messages.shown.at(0).detail.section(u'\n', 0, 0), missing);
        }
        QCOMPARE(f.ctx.EMP.EMPLOYEEID, 9);
        QCOMPARE(f.ctx.EMP.LASTNAME, QStringLiteral("edited"));
        QCOMPARE(table::Employee.position(f.ctx), position);
        QCOMPARE(f.ctx.STS.STATUS, QStringLiteral("typed"));
    }

    void deletes_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        const QString referenced = "Referential Integrity Delete Error: This record is referenced "
                                   "from the file %1. This record cannot be deleted while these "
                                   "references exist.";
        // Restrictions and cascades as the rows expect them. A project with tasks is refused,
        // citing "tasks". A task's assignments go with it, but through the alias ALT the task is
        // refused while assigned. An employee's phones go with the employee, but an assignment
        // blocks the delete. A status is deleted even though projects use it.
        QTest::newRow("project with tasks")
            << "Project" << 1 << none << QStringList{referenced.arg("tasks")};
        QTest::newRow("project without tasks")
            << "Project" << 2 << QStringList{"PROJECT|2|2|Open|"} << none;
        QTest::newRow("task with assignments")
            << "Tasks" << 10 << QStringList{"tasks|10|1|", "ASSIGNED|2|10|", "ASSIGNED|3|10|"}
            << none;
        QTest::newRow("task with assignments, through the alias")
            << "ALT" << 10 << none << QStringList{referenced.arg("AssignedTasks")};
        QTest::newRow("task without assignments, through the alias")
            << "ALT" << 11 << QStringList{"tasks|11|1|"} << none;
        QTest::newRow("employee with phones")
            << "Employee" << 1 << QStringList{"EMPLOYEE|1||", "PHONE|1|H|", "PHONE|1|W|"} << none;
        QTest::newRow("employee with a phone and an assignment")
            << "Employee" << 2 << none << QStringList{referenced.arg("AssignedTasks")};
        QTest::newRow("status in use") << "Status" << 0 << QStringList{"STATUS|Open|"} << none;
    }
    void deletes() {
        QFETCH(QString, table);
        QFETCH(int, id);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, messages);
        Fixture f;
        f.addSample();
        const QStringList before = f.contents();
        const TableId t = tableNamed(table);
        // Status is keyed by its text, so it is fetched by STS_KEYSTATUS; every other table is
        // fetched by number through read().
        if (t == TableId::Status) {
            f.ctx.STS.STATUS = QStringLiteral("Open");
            QVERIFY(table::Status.fetch(f.ctx, STS_KEYSTATUS));
        } else {
            QVERIFY(f.read(t, id));
        }
        // Snapshot of the table's buffer and position, so a refused delete can be shown to leave
        // the buffer as it was.
        const store::Snapshot held = tableObject(t).save(f.ctx);
        QCOMPARE(relationObject(t).remove(f.ctx).ok(), messages.isEmpty());
        QStringList shown;
        for (const auto& m : f.messages.shown)
            shown << m.title + ": " + m.text;
        QCOMPARE(shown, messages);
        QCOMPARE(f.contents(), without(before, gone));
        if (!messages.isEmpty())
            QCOMPARE(tableObject(t).save(f.ctx).buffer, held.buffer);
        // No transaction may be left open, whether the delete went through or was refused.
        QCOMPARE(theRegister().transactionDepth(), 0);
    }

    void changes_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("newId");
        QTest::addColumn<QStringList>("changes");
        // A renumbered parent carries the new number to its children: project to tasks, task to
        // assignments, employee to phones and assignments. Through the alias only the task itself
        // changes. Keeping the same number changes no row at all.
        QTest::newRow("project renumbered")
            << "Project" << 1 << 5
            << QStringList{"PROJECT|1|1|Open|>PROJECT|5|1|Open|", "tasks|10|1|>tasks|10|5|",
                           "tasks|11|1|>tasks|11|5|"};
        QTest::newRow("task renumbered")
            << "Tasks" << 10 << 20
            << QStringList{"tasks|10|1|>tasks|20|1|", "ASSIGNED|2|10|>ASSIGNED|2|20|",
                           "ASSIGNED|3|10|>ASSIGNED|3|20|"};
        QTest::newRow("task renumbered through the alias")
            << "ALT" << 10 << 20 << QStringList{"tasks|10|1|>tasks|20|1|"};
        QTest::newRow("employee renumbered")
            << "Employee" << 2 << 9
            << QStringList{"EMPLOYEE|2||>EMPLOYEE|9||", "PHONE|2|H|>PHONE|9|H|",
                           "ASSIGNED|2|10|>ASSIGNED|9|10|"};
        QTest::newRow("project's other fields") << "Project" << 1 << 1 << QStringList{};
    }
    void changes() {
        QFETCH(QString, table);
        QFETCH(int, id);
        QFETCH(int, newId);
        QFETCH(QStringList, changes);
        Fixture f;
        f.addSample();
        const QStringList before = f.contents();
        const TableId t = tableNamed(table);
        QVERIFY(f.read(t, id));
        // Only field 0 is edited in the buffer that read() filled, so the only difference change()
        // can find is the number.
        f.ctx.state(t).buffer->setValue(0, qint64(newId));
        QVERIFY(relationObject(t).change(f.ctx));
        QVERIFY(f.messages.shown.isEmpty());
        QCOMPARE(f.contents(), replaced(before, changes));
    }

    // Renaming a status does not cascade: projects keep "Open" although only "Active" now exists.
    void statusRenameLeavesProjectsAlone() {
        Fixture f;
        f.addSample();
        f.ctx.STS.STATUS = QStringLiteral("Open");
        QVERIFY(table::Status.fetch(f.ctx, STS_KEYSTATUS));
        f.ctx.STS.STATUS = QStringLiteral("Active");
        QVERIFY(relation::Status.change(f.ctx));
        QVERIFY(f.contents().contains("STATUS|Active|"));
        QVERIFY(f.contents().contains("PROJECT|1|1|Open|"));
    }

    // No relation of the register restricts a change, so one is made here: an employee who is
    // assigned may not be renumbered. The refused number goes back into the buffer; the rest
    // of what was typed stays.
    void restrictedChangeResetsTheLinks() {
        Fixture f;
        f.addSample();
        // The entry at index 2 of Employee's relations, which the expected message shows to be the
        // link to AssignedTasks. It is copied and given Restrict in a local RelationObject, so
        // relation::Employee itself is untouched.
        RelationEntry assigned = relation::Employee.entries().at(2);
        assigned.onUpdate = RelationRule::Restrict;
        RelationObject employee{table::Employee, {assigned}};
        const QStringList before = f.contents();
        QVERIFY(f.read(TableId::Employee, 2));
        f.ctx.EMP.EMPLOYEEID = 9;
        f.ctx.EMP.LASTNAME = QStringLiteral("Typed");
        // Employee 2 has an assignment to task 10, so moving to 9 is refused.
        QVERIFY(!employee.change(f.ctx));
        QCOMPARE(f.messages.titles(), QStringList{"Referential Integrity Update Error"});
        QCOMPARE(f.messages.shown.at(0).text,
                 QStringLiteral("This record is referenced from the file AssignedTasks. Linking "
                                "field(s) have been restricted from change and have been reset "
                                "to original values."));
        QCOMPARE(f.ctx.EMP.EMPLOYEEID, 2);
        QCOMPARE(f.ctx.EMP.LASTNAME, QStringLiteral("Typed"));
        QCOMPARE(f.contents(), before);
        // The record can still be changed where nothing refers to it.
        QVERIFY(employee.change(f.ctx));
        // Cleared before reading back, so finding "Typed" proves it came from the register.
        f.ctx.EMP.LASTNAME.clear();
        QVERIFY(f.read(TableId::Employee, 2));
        QCOMPARE(f.ctx.EMP.LASTNAME, QStringLiteral("Typed"));
    }

    // A child write fails half-way through a cascade: everything already done is undone, and
    // the buffers are as they were.
    void failureHalfWayUndoesEverything_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("newId"); // 0: delete
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        QTest::newRow("employee's second phone")
            << "Employee" << 1 << 0 << "PHONE"
            << "Record was not deleted: An error (injected failure) was experienced when deleting "
               "a record from the Phone file.";
        QTest::newRow("task's second assignment")
            << "Tasks" << 10 << 0 << "ASSIGNED"
            << "Record was not deleted: An error (injected failure) was experienced when deleting "
               "a record from the AssignedTasks file.";
        QTest::newRow("renumbered project's second task")
            << "Project" << 1 << 5 << "tasks"
            << "Record was not updated: An error (injected failure) was experienced when making "
               "changes to the tasks file.";
        QTest::newRow("renumbered employee's assignment")
            << "Employee" << 2 << 9 << "ASSIGNED"
            << "Record was not updated: An error (injected failure) was experienced when making "
               "changes to the AssignedTasks file.";
    }
    void failureHalfWayUndoesEverything() {
        QFETCH(QString, table);
        QFETCH(int, id);
        QFETCH(int, newId);
        QFETCH(QString, failing);
        QFETCH(QString, message);
        Fixture f;
        f.addSample();
        f.add(TableId::Assigned, {qint64(2), qint64(11)}); // the employee renumbered has two
        const QStringList before = f.contents();
        constexpr int failAt = 2;
        int writes = 0;
        f.backend->beforeWrite = [&](FaultyBackend::Op, const QString& name) {
            // Counts writes to the failing table only; writes to other tables pass untouched.
            return name == failing && ++writes == failAt ? failure() : Status();
        };
        const TableId t = tableNamed(table);
        // Values in child buffers that the cascade will use; they must be as the caller left them
        // after the rollback.
        f.ctx.PHO.OTHERDESCRIPTION = QStringLiteral("caller's phone");
        f.ctx.ASS.EMPLOYEEID = 42;
        QVERIFY(f.read(t, id));
        if (newId)
            f.ctx.state(t).buffer->setValue(0, qint64(newId));
        // Taken after the new number is set, so the comparison after the failure includes the
        // edited number.
        const store::Snapshot held = tableObject(t).save(f.ctx);
        const Status done =
            newId ? relationObject(t).change(f.ctx) : relationObject(t).remove(f.ctx);
        QVERIFY(!done);
        // Without this, a cascade that never made a second write would pass the test without
        // testing anything.
        QVERIFY2(writes >= failAt, "the failing write was never reached");
        QCOMPARE(f.messages.shown.at(0).title + ": " + f.messages.shown.at(0).text, message);
        // Every write made before the failure has been undone.
        QCOMPARE(f.contents(), before);
        QCOMPARE(tableObject(t).save(f.ctx).buffer, held.buffer);
        QCOMPARE(f.ctx.PHO.OTHERDESCRIPTION, QStringLiteral("caller's phone"));
        QCOMPARE(f.ctx.ASS.EMPLOYEEID, 42);
        // No transaction may be left open after the rollback.
        QCOMPARE(theRegister().transactionDepth(), 0);
        // Once the fault is gone the same operation goes through.
        f.backend->beforeWrite = {};
        f.messages.shown.clear();
        // The same buffers are reused, so this shows the failed attempt left them fit for a retry.
        QVERIFY(newId ? relationObject(t).change(f.ctx) : relationObject(t).remove(f.ctx));
        QVERIFY(f.messages.shown.isEmpty());
    }

    void deleteOfTheRecordItselfFails_data() {
        QTest::addColumn<MessageButton>("answer");
        QTest::addColumn<QStringList>("gone");
        QTest::newRow("tried again")
            << ButtonYes << QStringList{"EMPLOYEE|1||", "PHONE|1|H|", "PHONE|1|W|"};
        QTest::newRow("given up") << ButtonNo << QStringList{};
    }
    // Only the first remove from EMPLOYEE fails. The user first acknowledges "Record was not
    // deleted" with Ok, and is then asked whether to delete again. Yes deletes the employee and
    // both phones; No leaves every row as it was.
    void deleteOfTheRecordItselfFails() {
        QFETCH(MessageButton, answer);
        QFETCH(QStringList, gone);
        Fixture f;
        f.addSample();
        const QStringList before = f.contents();
        int removes = 0;
        f.backend->beforeWrite = [&](FaultyBackend::Op op, const QString& name) {
            return op == FaultyBackend::Op::Remove && name == QLatin1String("EMPLOYEE") &&
                           ++removes == 1
                       ? failure()
                       : Status();
        };
        f.messages.answers = {ButtonOk, answer};
        QVERIFY(f.read(TableId::Employee, 1));
        QCOMPARE(relation::Employee.remove(f.ctx).ok(), answer == ButtonYes);
        QCOMPARE(f.messages.titles(),
                 (QStringList{"Record was not deleted", "Record Delete Error"}));
        QCOMPARE(f.messages.shown.at(1).text,
                 QStringLiteral("An error was experienced deleting this record. Do you want to "
                                "try to delete it again?"));
        QCOMPARE(f.contents(), without(before, gone));
    }

    // A register that cannot take part in transactions is worked without them; one that another
    // station keeps busy is an ordinary failure the user may retry or cancel, and only a
    // register that fails otherwise ends the program.
    void transactionCannotBegin_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<MessageButton>>("answers");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("not possible for the file")
            << int(ErrorKind::NoTransactions) << QList<MessageButton>{} << true << QStringList{};
        QTest::newRow("busy, cancelled")
            << int(ErrorKind::Locked) << QList<MessageButton>{ButtonCancel} << false
            << QStringList{"Register Busy"};
        QTest::newRow("busy, retried until free")
            << int(ErrorKind::Locked) << QList<MessageButton>{ButtonRetry, ButtonRetry} << true
            << QStringList{"Register Busy", "Register Busy"};
        QTest::newRow("failed otherwise") << int(ErrorKind::Failed) << QList<MessageButton>{}
                                          << false << QStringList{"Transaction cancelled"};
    }
    void transactionCannotBegin() {
        QFETCH(int, kind);
        QFETCH(QList<MessageButton>, answers);
        QFETCH(bool, done);
        QFETCH(QStringList, titles);
        Fixture f;
        f.addSample();
        const QStringList before = f.contents();
        // Busy and retried: free again after as many refusals as the user retried.
        int refusals = kind == int(ErrorKind::Locked) && done ? int(answers.size()) : 1000;
        f.backend->beforeBegin = [&] {
            if (refusals-- <= 0)
                return Status();
            // The same text is used for every kind, which is why the fatal message quotes
            // "database is locked".
            return Status(ErrorKind(kind), QStringLiteral("database is locked"));
        };
        f.messages.answers = answers;
        // Giving up transactions stays inside this test: the register forgets it when the
        // fixture points it elsewhere.
        RelationObject& employee = relation::Employee;
        QVERIFY(f.read(TableId::Employee, 1));
        f.ctx.EMP.LASTNAME = QStringLiteral("Typed");
        // A delete of employee 1 cascades to its phones, so it needs a transaction.
        const bool removed = employee.remove(f.ctx).ok();
        QCOMPARE(removed, done);
        QCOMPARE(f.messages.titles(), titles);
        const bool fatal = kind == int(ErrorKind::Failed);
        // Only a failure other than Locked or NoTransactions ends the program, and the fixture
        // records it in `fatal`.
        QCOMPARE(f.fatal.isEmpty(), !fatal);
        if (fatal)
            QCOMPARE(f.messages.shown.at(0).text,
                     QStringLiteral("Error: (database is locked) attempting to frame the "
                                    "transaction on Employee.  Press OK to end this application"));
        if (!done) {
            QCOMPARE(f.contents(), before);
            QCOMPARE(f.ctx.EMP.LASTNAME, QStringLiteral("Typed")); // what was typed is kept
            return;
        }
        QCOMPARE(f.contents(), without(before, {"EMPLOYEE|1||", "PHONE|1|H|", "PHONE|1|W|"}));
        // After NoTransactions the relation works without them; after a busy register it still
        // uses them.
        QCOMPARE(employee.usesTransactions(f.ctx), kind != int(ErrorKind::NoTransactions));
        if (kind != int(ErrorKind::NoTransactions))
            return;
        // Counts begins so far, to show that a later operation on the same relation does not try
        // again.
        const int asked = f.backend->begins;
        QVERIFY(f.read(TableId::Employee, 2));
        f.ctx.EMP.LASTNAME = QStringLiteral("Other");
        QVERIFY(employee.change(f.ctx));
        QCOMPARE(f.backend->begins, asked); // not asked again
    }

    void readOnlyRefusesEveryWrite_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("title");
        QTest::newRow("begin insert") << "begin insert"
                                      << "Record Insert Error";
        QTest::newRow("insert") << "insert"
                                << "Record Insert Error";
        QTest::newRow("change") << "change"
                                << "Record was not updated";
        QTest::newRow("delete") << "delete"
                                << "Record was not deleted";
    }
    void readOnlyRefusesEveryWrite() {
        QFETCH(QString, operation);
        QFETCH(QString, title);
        Fixture f;
        f.addSample();
        const QStringList before = f.contents();
        f.backend->readOnly = true;
        QVERIFY(f.read(TableId::Employee, 1));
        // A new number, so that insert or change would have something to write.
        f.ctx.EMP.EMPLOYEEID = 4;
        Status done;
        if (operation == QLatin1String("begin insert"))
            done = relation::Employee.beginInsert(f.ctx);
        else if (operation == QLatin1String("insert"))
            done = relation::Employee.insert(f.ctx);
        else if (operation == QLatin1String("change"))
            done = relation::Employee.change(f.ctx);
        else
            done = relation::Employee.remove(f.ctx);
        QVERIFY(done.is(ErrorKind::ReadOnly));
        QCOMPARE(f.messages.titles(), QStringList{title});
        QCOMPARE(f.contents(), before);
        // The refusal comes before any transaction is begun.
        QCOMPARE(f.backend->begins, 0);
    }

    // Two copies of the program insert tasks at the same moment; no number is stored twice.
    void twoStationsNeverShareANumber() {
        // Both children and the final read use this place; the fixture is not used, so only what
        // the children stored is there.
        test::RegisterPlace place;
        const QString path = place.location();
        constexpr int kEach = 40;
        QList<QProcess*> stations;
        for (int i = 0; i < 2; ++i) {
            auto* station = new QProcess(this);
            // The same executable started with --insert-tasks runs insertTasks instead of the
            // tests (see main).
            station->start(QCoreApplication::applicationFilePath(),
                           {"--insert-tasks", path, QString::number(kEach)});
            stations << station;
        }
        for (QProcess* station : stations) {
            // Each child gets up to 120 s; a non-zero exit prints its stderr as the failure
            // message.
            QVERIFY(station->waitForFinished(120000));
            QVERIFY2(station->exitCode() == 0, station->readAllStandardError().constData());
            delete station;
        }
        const QStringList rows = registerContents(path);
        // Only task rows are expected, 40 from each station.
        QCOMPARE(rows.size(), 2 * kEach);
        QSet<QString> numbers;
        for (const auto& row : rows)
            numbers.insert(row.section(u'|', 1, 1));
        QCOMPARE(numbers.size(), 2 * kEach);
        QVERIFY(!numbers.contains("0"));
    }

    // A station killed in the middle of a cascade leaves the register with all of the change
    // or none of it.
    void killedInTheMiddleOfACascade_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("project");
        QTest::newRow("half-way") << "halfway" << 1;
        QTest::newRow("after the commit") << "committed" << 2;
    }
    void killedInTheMiddleOfACascade() {
        QFETCH(QString, where);
        QFETCH(int, project);
        test::RegisterPlace place;
        const QString path = place.location();
        constexpr int kTasks = 50;
        {
            Fixture f;
            setRegisterLocation(path);
            // Only number and title, so the project row reads "PROJECT|n|0||".
            f.add(TableId::Project, {qint64(1), QStringLiteral("Bridge")});
            for (int id = 1; id <= kTasks; ++id)
                f.add(TableId::Tasks, {qint64(id), qint64(1)});
        }
        QProcess station;
        station.start(QCoreApplication::applicationFilePath(),
                      {"--renumber-and-hang", path, where});
        QVERIFY(station.waitForStarted());
        QByteArray said;
        // Reads until a full line arrives or the child stops, waiting up to 30 s at a time.
        while (!said.contains('\n') && station.state() == QProcess::Running)
            if (station.waitForReadyRead(30000))
                said += station.readAllStandardOutput();
        // The word shows the child reached the intended point, and not that it failed early.
        QCOMPARE(said.trimmed(), where.toUtf8());
        station.kill(); // SIGKILL: no clean-up of any kind
        QVERIFY(station.waitForFinished());

        // Half-way: project 1 with all 50 tasks on 1, none of the change. After the commit:
        // project 2 with all 50 tasks on 2.
        QStringList expected{QStringLiteral("PROJECT|%1|0||").arg(project)};
        for (int id = 1; id <= kTasks; ++id)
            expected << QStringLiteral("tasks|%1|%2|").arg(id).arg(project);
        expected.sort();
        QCOMPARE(registerContents(path), expected);
    }
};

// The helpers run only with exactly three arguments after the program name. They return before a
// QCoreApplication is made, and their return value is the exit code the parent test checks.
int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--insert-tasks") == 0)
        return insertTasks(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (argc == 4 && qstrcmp(argv[1], "--renumber-and-hang") == 0)
        return renumberAndHang(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    TestRelations test;
    // Lets QTest locate test data relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_relations.moc"
