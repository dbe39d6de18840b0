#include "data/RegisterTransaction.h"
#include "data/RelationObject.h"
#include "support/RegisterPlace.h"
#include "support/ScriptedMessages.h"

#include <QTest>

#include <memory>

using namespace orvalis;

namespace {

// The statuses and the employees with their phones, as a Context of `in` reads them through the
// table objects.
QStringList contents(Register& in) {
    Context c(in);
    QStringList seen;
    for (TableId t : {TableId::Status, TableId::Employee, TableId::Phone})
        if (!tableObject(t).open(c))
            return {QStringLiteral("cannot open")};
    table::Status.setOrder(c, STS_KEYSTATUS);
    while (table::Status.next(c))
        seen << QStringLiteral("status %1").arg(c.STS.STATUS);
    table::Employee.setOrder(c, EMP_EmployeeIdKey);
    while (table::Employee.next(c))
        seen << QStringLiteral("employee %1 %2").arg(c.EMP.EMPLOYEEID).arg(c.EMP.LASTNAME);
    table::Phone.setOrder(c, PHO_EMPLOYEEIDKEY);
    while (table::Phone.next(c))
        seen << QStringLiteral("phone %1 %2").arg(c.PHO.EMPLOYEEID).arg(c.PHO.PHONETYPE);
    for (TableId t : {TableId::Status, TableId::Employee, TableId::Phone})
        tableObject(t).close(c);
    return seen;
}

// Through the relation objects: a status, and an employee (numbered by the register) with a
// phone.
void fill(Context& ctx, const QString& status, const QString& lastName) {
    QVERIFY(relation::Status.open(ctx));
    QVERIFY(relation::Status.beginInsert(ctx));
    ctx.STS.STATUS = status;
    QVERIFY(relation::Status.insert(ctx));
    relation::Status.close(ctx);

    QVERIFY(relation::Employee.open(ctx));
    QVERIFY(relation::Employee.beginInsert(ctx));
    ctx.EMP.LASTNAME = lastName;
    QVERIFY(relation::Employee.insert(ctx));
    const qint32 id = ctx.EMP.EMPLOYEEID;
    relation::Employee.close(ctx);

    QVERIFY(relation::Phone.open(ctx));
    QVERIFY(relation::Phone.beginInsert(ctx));
    ctx.PHO.EMPLOYEEID = id;
    ctx.PHO.PHONETYPE = QStringLiteral("H");
    QVERIFY(relation::Phone.insert(ctx));
    relation::Phone.close(ctx);
}

enum class Place { File, Server };

} // namespace

// One process holds several registers side by side: each Context works in the register it was
// made for, the table and relation objects act on that one alone, and one register closing
// leaves the other in use.
class TestTwoRegisters : public QObject {
    Q_OBJECT
private slots:
    void sideBySide_data() {
        QTest::addColumn<Place>("first");
        QTest::addColumn<Place>("second");
        QTest::newRow("two files") << Place::File << Place::File;
        // The server's rows need the test server: the suite's run on the server has one.
        if (test::RegisterPlace::onServer()) {
            QTest::newRow("a file beside a server register") << Place::File << Place::Server;
            QTest::newRow("two server registers") << Place::Server << Place::Server;
        }
    }
    void sideBySide() {
        QFETCH(Place, first);
        QFETCH(Place, second);
        test::RegisterPlace place;
        test::ScriptedMessages messages;
        const auto at = [&place](Place p, const QString& name) {
            return p == Place::File ? place.fileLocation(name) : place.serverLocation(name);
        };
        auto one = std::make_unique<Register>(at(first, QStringLiteral("one.db")));
        Register two(at(second, QStringLiteral("two.db")));

        {
            Context inOne(*one);
            Context inTwo(two);
            fill(inOne, QStringLiteral("Open"), QStringLiteral("Ames"));
            fill(inTwo, QStringLiteral("Closed"), QStringLiteral("Byrd"));
            // A second employee in the first register only: the numbering is each register's.
            QVERIFY(relation::Employee.open(inOne));
            QVERIFY(relation::Employee.beginInsert(inOne));
            inOne.EMP.LASTNAME = QStringLiteral("Cole");
            QVERIFY(relation::Employee.insert(inOne));
            relation::Employee.close(inOne);
        }
        QCOMPARE(contents(*one),
                 QStringList({"status Open", "employee 1 Ames", "employee 2 Cole", "phone 1 H"}));
        QCOMPARE(contents(two), QStringList({"status Closed", "employee 1 Byrd", "phone 1 H"}));

        // A cascading delete in one register leaves the other's records of the same numbers.
        {
            Context inTwo(two);
            QVERIFY(relation::Employee.open(inTwo));
            inTwo.EMP.EMPLOYEEID = 1;
            QVERIFY(table::Employee.fetch(inTwo, EMP_EmployeeIdKey));
            QVERIFY(relation::Employee.remove(inTwo));
            relation::Employee.close(inTwo);
        }
        QCOMPARE(contents(two), QStringList({"status Closed"}));
        QCOMPARE(contents(*one).size(), 4);

        // A group of writes is the register's own: rolled back in one, it leaves the other's.
        {
            Context inOne(*one);
            Context inTwo(two);
            QVERIFY(table::Status.open(inOne));
            QVERIFY(table::Status.open(inTwo));
            RegisterTransaction group(inOne, table::Status);
            QVERIFY(group.ok());
            inOne.STS.STATUS = QStringLiteral("Dropped");
            QVERIFY(table::Status.insert(inOne));
            inTwo.STS.STATUS = QStringLiteral("Kept");
            QVERIFY(table::Status.insert(inTwo));
            group.rollback();
            table::Status.close(inOne);
            table::Status.close(inTwo);
        }
        QVERIFY(!contents(*one).contains("status Dropped"));
        QVERIFY(contents(two).contains("status Kept"));

        // The first register goes; the second stays usable, open Contexts included.
        Context stays(two);
        QVERIFY(table::Status.open(stays));
        one.reset();
        stays.STS.STATUS = QStringLiteral("Later");
        QVERIFY(table::Status.insert(stays));
        table::Status.close(stays);
        QCOMPARE(contents(two), QStringList({"status Closed", "status Kept", "status Later"}));
        QCOMPARE(messages.titles(), QStringList());
    }

    // A Context made without naming a register works in the program's one, and a Context made
    // for another register leaves the program's register untouched.
    void programRegisterIsTheDefault() {
        test::RegisterPlace place;
        test::ScriptedMessages messages;
        Register other(place.fileLocation(QStringLiteral("other.db")));
        Context inOther(other);
        Context plain;
        QCOMPARE(&plain.reg(), &Register::program());
        QCOMPARE(&inOther.reg(), &other);
        QVERIFY(table::Status.open(inOther));
        QVERIFY(!Register::program().database().isOpen());
        table::Status.close(inOther);
    }
};

QTEST_GUILESS_MAIN(TestTwoRegisters)
#include "tst_tworegisters.moc"
