#pragma once

#include <QDate>
#include <QtGlobal>

#include <optional>

namespace orvalis {

// Dates are kept as day numbers, 32-bit counts of days: day 0 is 28 December 1800, so day 4 is
// 1 January 1801, day 73000 is 9 November 2000 and day 73851 is Monday 10 March 2003. 0 stands
// for "no date". Day numbers from FirstDayNumber to LastDayNumber (31 December 9999) are dates;
// every other value, 1 to 3 and negative ones included, is not, and no function here turns it
// into one.

inline constexpr qint32 NoDate = 0;
inline constexpr qint32 FirstDayNumber = 4;
inline constexpr qint32 LastDayNumber = 2994626; // 31 December 9999
inline constexpr int FirstYear = 1801;
inline constexpr int LastYear = 9999;

struct Ymd {
    int year = 0;
    int month = 0; // 1 = January
    int day = 0;   // day of the month, from 1
    friend bool operator==(const Ymd&, const Ymd&) = default;
};

// Gregorian leap years: every fourth year, except centuries not divisible by 400.
constexpr bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The length of the month, or 0 when month is not from 1 to 12.
int daysInMonth(int year, int month);

// The day number of a real calendar date from 1 January 1801 to 31 December 9999; nothing for
// 30 February, month 13, day 0 or a date outside that span.
std::optional<qint32> dayNumber(int year, int month, int day);
std::optional<qint32> dayNumber(const QDate& date);

// The date picker's way of building a date: a month outside 1..12 moves into the years around
// (month 13 is January of the next year, month 0 December of the previous one), and a day beyond
// the month's length runs on into the following months (31 February 2003 is 3 March 2003),
// day 0 being the last day of the previous month. Nothing when the result is not a date.
std::optional<qint32> rolledDayNumber(int year, int month, int day);

// Whether the value is a date rather than "no date" or an impossible value.
constexpr bool isDate(qint32 day) {
    return day >= FirstDayNumber && day <= LastDayNumber;
}

// Year, month and day of a day number; nothing when it is not a date.
std::optional<Ymd> dateOf(qint32 day);
// The same as a QDate; a null QDate when it is not a date.
QDate toQDate(qint32 day);

// 0 Sunday, 1 Monday ... 6 Saturday: the day number modulo 7, kept in 0..6 for any input.
constexpr int weekday(qint32 day) {
    return ((day % 7) + 7) % 7;
}

// Today's day number, from the local clock.
qint32 todayDayNumber();

// A time of day is kept as hundredths of a second since midnight plus one, so that 0 can stand
// for "no time" just as day 0 stands for "no date": midnight is 1, 09:30 is 3420001 and the last
// hundredth before the next midnight is TimeUnitsPerDay.
inline constexpr qint32 NoTime = 0;
inline constexpr qint32 TimeUnitsPerDay = 8640000;

constexpr bool isTimeOfDay(qint32 time) {
    return time >= 1 && time <= TimeUnitsPerDay;
}

// The time value of a clock reading; nothing when a part is out of its range.
std::optional<qint32> timeOfDay(int hours, int minutes, int seconds = 0, int hundredths = 0);

// The time of day now, from the local clock.
qint32 timeOfDayNow();

} // namespace orvalis
