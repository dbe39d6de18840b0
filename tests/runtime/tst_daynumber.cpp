/*
 * Checks the day-number calendar against known dates and against QDate, with 1 Jan 1801 as day 4
 * and 31 Dec 9999 as LastDayNumber, and requires conversion in both directions to agree. Invalid
 * input must give an empty optional or a null QDate, never a wrapped date. That covers zero and
 * negative days, parts out of range and int extremes. Further tests cover leap years, month
 * lengths, rolling of out-of-month parts, the weekday, and times of day counted in hundredths.
 */
#include "runtime/DayNumber.h"

#include <QTest>
#include <QTime>

#include <limits>

using namespace orvalis;

class TestDayNumber : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a day number with its date and weekday; the weekday runs from 0 for Sunday to
    // 6 for Saturday, the scale knownDates checks through QDate::dayOfWeek() % 7.
    void knownDates_data() {
        QTest::addColumn<qint32>("day");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("dayOfMonth");
        QTest::addColumn<int>("weekday");
        QTest::newRow("first date") << 4 << 1801 << 1 << 1 << 4;
        QTest::newRow("9 Nov 2000") << 73000 << 2000 << 11 << 9 << 4;
        QTest::newRow("10 Mar 2003") << 73851 << 2003 << 3 << 10 << 1;
        // 28 Feb and 1 Mar 1900 have consecutive numbers, 36221 and 36222, because 1900 has no 29
        // Feb; 2000 does, as the next rows show.
        QTest::newRow("28 Feb 1900") << 36221 << 1900 << 2 << 28 << 3;
        QTest::newRow("1 Mar 1900") << 36222 << 1900 << 3 << 1 << 4;
        QTest::newRow("29 Feb 2000") << 72746 << 2000 << 2 << 29 << 2;
        QTest::newRow("last date") << LastDayNumber << 9999 << 12 << 31 << 5;
    }
    // Both directions agree with each other, with the weekday and with an independent calendar.
    void knownDates() {
        QFETCH(qint32, day);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, dayOfMonth);
        QFETCH(int, weekday);
        QCOMPARE(dayNumber(year, month, dayOfMonth), std::optional<qint32>(day));
        QCOMPARE(dateOf(day), std::optional<Ymd>(Ymd{year, month, dayOfMonth}));
        QCOMPARE(orvalis::weekday(day), weekday);
        const QDate date(year, month, dayOfMonth);
        QCOMPARE(toQDate(day), date);
        QCOMPARE(dayNumber(date), std::optional<qint32>(day));
        // dayOfWeek() gives 1 for Monday up to 7 for Sunday, so modulo 7 turns Sunday into 0; day
        // 73851 is a Monday, 1, and 73851 mod 7 is also 1.
        QCOMPARE(orvalis::weekday(day), date.dayOfWeek() % 7);
    }

    // Every day of the whole span converts both ways and runs on one day at a time, checked
    // against QDate's own calendar.
    void everyDayRoundTrips() {
        // The loop takes FirstDayNumber to be 1 Jan 1801, the date knownDates checks for day 4;
        // both the number and the QDate step by one, so a gap or repeat in dateOf shows on the
        // very day it occurs.
        QDate expected(1801, 1, 1);
        for (qint32 day = FirstDayNumber; day <= LastDayNumber;
             ++day, expected = expected.addDays(1)) {
            const auto ymd = dateOf(day);
            // One condition covers a missing result, any differing part and the reverse
            // conversion; QFAIL stops at the first bad day and names its number and ISO date, so
            // the long loop logs nothing while it passes.
            if (!ymd || ymd->year != expected.year() || ymd->month != expected.month() ||
                ymd->day != expected.day() || dayNumber(ymd->year, ymd->month, ymd->day) != day)
                QFAIL(qPrintable(
                    QString("day %1 (%2)").arg(day).arg(expected.toString(Qt::ISODate))));
        }
    }

    void notDates_data() {
        QTest::addColumn<qint32>("day");
        QTest::newRow("no date") << 0;
        // Days 1 to 3 fall in late December 1800, before the first date, so they are no date
        // although positive.
        QTest::newRow("28 Dec 1800") << 1;
        QTest::newRow("31 Dec 1800") << 3;
        QTest::newRow("negative") << -1;
        // Type extremes must be rejected too, not wrap round into the valid span.
        QTest::newRow("lowest") << std::numeric_limits<qint32>::min();
        QTest::newRow("after year 9999") << LastDayNumber + 1;
        QTest::newRow("highest") << std::numeric_limits<qint32>::max();
    }
    void notDates() {
        QFETCH(qint32, day);
        QVERIFY(!isDate(day));
        QCOMPARE(dateOf(day), std::nullopt);
        QVERIFY(toQDate(day).isNull());
    }

    // weekday() must stay within 0 to 6 for every qint32, so negative days wrap upward: -1 gives 6
    // and -7 gives 0.
    void weekdayNeverNegative_data() {
        QTest::addColumn<qint32>("day");
        QTest::addColumn<int>("weekday");
        QTest::newRow("day 0") << 0 << 0;
        QTest::newRow("-1") << -1 << 6;
        QTest::newRow("-7") << -7 << 0;
        QTest::newRow("-8") << -8 << 6;
        // For -2147483648 the remainder by 7 is -2, since 2147483646 is a multiple of 7, and
        // lifted into range that is 5; 2147483647 leaves 1.
        QTest::newRow("lowest") << std::numeric_limits<qint32>::min() << 5;
        QTest::newRow("highest") << std::numeric_limits<qint32>::max() << 1;
    }
    void weekdayNeverNegative() {
        QFETCH(qint32, day);
        QFETCH(int, weekday);
        QCOMPARE(orvalis::weekday(day), weekday);
    }

    void invalidParts_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        // 1900 is divisible by 100 but not by 400, so it has no 29 Feb, unlike 2000.
        QTest::newRow("29 Feb 1900") << 1900 << 2 << 29;
        QTest::newRow("29 Feb 2003") << 2003 << 2 << 29;
        QTest::newRow("31 Apr") << 2003 << 4 << 31;
        QTest::newRow("day 0") << 2003 << 1 << 0;
        QTest::newRow("month 0") << 2003 << 0 << 1;
        QTest::newRow("month 13") << 2003 << 13 << 1;
        // 31 Dec 1800 is a real calendar date but lies before the first day number, so dayNumber
        // must refuse it.
        QTest::newRow("before day 4") << 1800 << 12 << 31;
        QTest::newRow("year 10000") << 10000 << 1 << 1;
        QTest::newRow("negative year") << -2003 << 3 << 10;
    }
    void invalidParts() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QCOMPARE(dayNumber(year, month, day), std::nullopt);
    }

    void leapYears_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("leap");
        QTest::newRow("1900") << 1900 << false;
        QTest::newRow("2000") << 2000 << true;
        QTest::newRow("2003") << 2003 << false;
        QTest::newRow("2004") << 2004 << true;
        QTest::newRow("2100") << 2100 << false;
    }
    void leapYears() {
        QFETCH(int, year);
        QFETCH(bool, leap);
        QCOMPARE(isLeapYear(year), leap);
        QCOMPARE(daysInMonth(year, 2), leap ? 29 : 28);
        // Ties isLeapYear to dayNumber accepting 29 Feb in the same year.
        QCOMPARE(dayNumber(year, 2, 29).has_value(), leap);
    }

    void monthLengths() {
        const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int month = 1; month <= 12; ++month)
            QCOMPARE(daysInMonth(2003, month), lengths[month - 1]);
        // Months outside 1 to 12 report 0 days rather than failing.
        QCOMPARE(daysInMonth(2003, 0), 0);
        QCOMPARE(daysInMonth(2003, 13), 0);
    }

    // The date picker builds dates from a month and day that may lie outside the month.
    void rolledDates_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QDate>("expected");
        // Surplus days carry into the next month: 31 Feb 2003 is 3 days past the 28th, so 3 Mar;
        // in leap 2004 it is 2 days past the 29th, so 2 Mar.
        QTest::newRow("31 Jan + month") << 2003 << 2 << 31 << QDate(2003, 3, 3);
        QTest::newRow("31 Jan + month, leap") << 2004 << 2 << 31 << QDate(2004, 3, 2);
        QTest::newRow("29 Feb + year") << 2005 << 2 << 29 << QDate(2005, 3, 1);
        QTest::newRow("1900 is not leap") << 1900 << 2 << 29 << QDate(1900, 3, 1);
        QTest::newRow("ordinary") << 2003 << 3 << 10 << QDate(2003, 3, 10);
        // Months carry into years both ways: 13 is January of the next year, 0 is December of the
        // year before, and -12 goes back one more year, to December 2001.
        QTest::newRow("month 13") << 2003 << 13 << 5 << QDate(2004, 1, 5);
        QTest::newRow("month 0") << 2003 << 0 << 5 << QDate(2002, 12, 5);
        QTest::newRow("month -12") << 2003 << -12 << 5 << QDate(2001, 12, 5);
        // Day 0 is the last day of the month before and -1 the day before that; February 2004 has
        // 29 days, so 3/-1 gives 28 Feb.
        QTest::newRow("day 0") << 2003 << 3 << 0 << QDate(2003, 2, 28);
        QTest::newRow("day -1") << 2004 << 3 << -1 << QDate(2004, 2, 28);
        // Day 400 of January 2003 is 399 days after 1 Jan; 365 of them end 2003 and the remaining
        // 34 reach 4 Feb 2004.
        QTest::newRow("day 400") << 2003 << 1 << 400 << QDate(2004, 2, 4);
        // Rolling happens before the range check, so 32 Dec 1800 is accepted as 1 Jan 1801 even
        // though its own year lies outside the span.
        QTest::newRow("first date") << 1800 << 12 << 32 << QDate(1801, 1, 1);
    }
    void rolledDates() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QDate, expected);
        const auto rolled = rolledDayNumber(year, month, day);
        QVERIFY(rolled);
        QCOMPARE(toQDate(*rolled), expected);
    }

    void rolledOutOfRange_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        // The rolled date must still lie in the span: 31 Dec 1800 is day 3, and month 13 of 9999
        // rolls into year 10000.
        QTest::newRow("day 3") << 1800 << 12 << 31;
        QTest::newRow("year 1701") << 1701 << 3 << 10;
        QTest::newRow("year 10000") << 9999 << 13 << 1;
        // Extreme month, year and day values must give nullopt, not a date produced by an
        // overflowing carry.
        QTest::newRow("extreme month") << 2003 << std::numeric_limits<int>::max() << 1;
        QTest::newRow("extreme negative month") << 2003 << std::numeric_limits<int>::min() << 1;
        QTest::newRow("extreme year") << std::numeric_limits<int>::max() << 12 << 31;
        QTest::newRow("extreme day") << 2003 << 1 << std::numeric_limits<int>::max();
        QTest::newRow("extreme negative day") << 2003 << 1 << std::numeric_limits<int>::min();
    }
    void rolledOutOfRange() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QCOMPARE(rolledDayNumber(year, month, day), std::nullopt);
    }

    // The date is read before and after the call, so a midnight passing during it is accepted
    // either way.
    void todayFromLocalClock() {
        const QDate before = QDate::currentDate();
        const qint32 today = todayDayNumber();
        const QDate after = QDate::currentDate();
        QVERIFY(toQDate(today) == before || toQDate(today) == after);
    }

    // Times are hundredths of a second since midnight plus one, which leaves 0 free; midnight is
    // therefore 1.
    void timesOfDay_data() {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("hundredths");
        QTest::addColumn<qint32>("expected"); // 0: not a time
        QTest::newRow("midnight") << 0 << 0 << 0 << 0 << 1;
        // 9 h 30 min is 34200 s, 3420000 hundredths, plus one: 3420001.
        QTest::newRow("09:30") << 9 << 30 << 0 << 0 << 3420001;
        // 23:59:59.99 is 8639999 hundredths, plus one, which must equal TimeUnitsPerDay, so valid
        // times run from 1 to TimeUnitsPerDay.
        QTest::newRow("last hundredth") << 23 << 59 << 59 << 99 << TimeUnitsPerDay;
        QTest::newRow("hour 24") << 24 << 0 << 0 << 0 << 0;
        QTest::newRow("minute 60") << 10 << 60 << 0 << 0 << 0;
        QTest::newRow("negative") << -1 << 0 << 0 << 0 << 0;
    }
    void timesOfDay() {
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(int, hundredths);
        QFETCH(qint32, expected);
        // Refused times fall back to NoTime, compared against the 0 the rows give for them, so
        // valid and refused rows share one comparison.
        QCOMPARE(timeOfDay(hours, minutes, seconds, hundredths).value_or(NoTime), expected);
    }

    void timeNowFromLocalClock() {
        const qint32 now = timeOfDayNow();
        QVERIFY(isTimeOfDay(now));
        const int secondsNow = QTime::currentTime().msecsSinceStartOfDay() / 1000;
        // Taking off the added one and dividing by 100 gives whole seconds since midnight, the
        // unit QTime yields after its division by 1000.
        const int seconds = (now - 1) / 100;
        // Around midnight the clock may wrap between the two readings.
        QVERIFY(secondsNow - seconds <= 2 || seconds - secondsNow > 86000);
    }
};

QTEST_GUILESS_MAIN(TestDayNumber)
#include "tst_daynumber.moc"
