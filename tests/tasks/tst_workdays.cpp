#include "tasks/WorkDays.h"

#include <QTest>

using namespace orvalis;

namespace {
constexpr qint32 kMonday10March2003 = 73851;

// The routine as the user understands it: count working days one at a time.
qint32 countedEndDate(qint32 day, int count) {
    if (count == 0)
        return day;
    int found = 0;
    for (qint32 d = day;; ++d) {
        const int weekday = ((d % 7) + 7) % 7;
        if (weekday >= 1 && weekday <= 5 && ++found == count)
            return d;
    }
}
} // namespace

class TestWorkDays : public QObject {
    Q_OBJECT
private slots:
    void endDate_data() {
        QTest::addColumn<qint32>("day");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint32>("expected");
        const qint32 mon = kMonday10March2003;
        QTest::newRow("count 0 on a Sunday keeps the day") << mon - 1 << 0 << mon - 1;
        QTest::newRow("Monday, 1") << mon << 1 << mon;
        QTest::newRow("Monday, 5 ends Friday") << mon << 5 << mon + 4;
        QTest::newRow("Friday, 2 ends next Monday") << mon + 4 << 2 << mon + 7;
        QTest::newRow("Saturday, 1 ends next Monday") << mon + 5 << 1 << mon + 7;
        QTest::newRow("Sunday, 1 ends next Monday") << mon + 6 << 1 << mon + 7;
        QTest::newRow("Saturday, 3 ends Wednesday") << mon + 5 << 3 << mon + 9;
        QTest::newRow("Monday, 2 ends Tuesday") << mon << 2 << mon + 1;
        QTest::newRow("Thursday, 500") << mon + 3 << 500 << countedEndDate(mon + 3, 500);
    }
    void endDate() {
        QFETCH(qint32, day);
        QFETCH(int, count);
        QFETCH(qint32, expected);
        QCOMPARE(WorkDays(WorkDaysEndDate, day, count), expected);
    }

    // Every start weekday against every duration the task form allows, and start days around
    // day 0, where a careless modulo goes negative.
    void endDateAgreesWithCountingDayByDay() {
        for (qint32 day : {qint32(-9), qint32(-1), qint32(0), qint32(3), kMonday10March2003})
            for (qint32 start = day; start < day + 7; ++start)
                for (int count = 0; count <= 500; ++count)
                    QCOMPARE(WorkDays(WorkDaysEndDate, start, count), countedEndDate(start, count));
    }

    void weekendTest_data() {
        QTest::addColumn<qint32>("day");
        QTest::addColumn<int>("expected");
        QTest::newRow("Sunday") << kMonday10March2003 - 1 << 1;
        QTest::newRow("Monday") << kMonday10March2003 << 0;
        QTest::newRow("Friday") << kMonday10March2003 + 4 << 0;
        QTest::newRow("Saturday") << kMonday10March2003 + 5 << 1;
        QTest::newRow("day 0 is a Sunday") << qint32(0) << 1;
        QTest::newRow("day -1 is a Saturday") << qint32(-1) << 1;
        QTest::newRow("day -2 is a Friday") << qint32(-2) << 0;
    }
    void weekendTest() {
        QFETCH(qint32, day);
        QFETCH(int, expected);
        QCOMPARE(WorkDays(WorkDaysWeekendTest, day, 99), expected);
    }

    void refusesWhatIsNotAsked() {
        QCOMPARE(WorkDays(WorkDaysEndDate, kMonday10March2003, -1), -1);
        QCOMPARE(WorkDays(3, kMonday10March2003, 1), -1);
    }
};

QTEST_APPLESS_MAIN(TestWorkDays)
#include "tst_workdays.moc"
