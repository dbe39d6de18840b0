#include "runtime/DayNumber.h"

#include <QTime>

namespace orvalis {

namespace {

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days from 1 January of year 0 of the proleptic Gregorian calendar, counted with March as the
// first month of the year so that the leap day falls at the end. Exact for any year that fits.
qint64 daysFromCivil(qint64 year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const qint64 era = floorDiv(year, 400);
    const qint64 yearOfEra = year - era * 400;
    const int shiftedMonth = month > 2 ? month - 3 : month + 9;
    const qint64 dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

Ymd civilFromDays(qint64 days) {
    const qint64 era = floorDiv(days, 146097);
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int shiftedMonth = int((5 * dayOfYear + 2) / 153);
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {int(year), month, day};
}

// Day 0, 28 December 1800, on the scale above.
const qint64 dayZero = daysFromCivil(1800, 12, 28);

std::optional<qint32> checked(qint64 day) {
    if (day < FirstDayNumber || day > LastDayNumber)
        return std::nullopt;
    return qint32(day);
}

} // namespace

int daysInMonth(int year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

std::optional<qint32> dayNumber(int year, int month, int day) {
    if (year < FirstYear || year > LastYear || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return checked(daysFromCivil(year, month, day) - dayZero);
}

std::optional<qint32> dayNumber(const QDate& date) {
    if (!date.isValid())
        return std::nullopt;
    return dayNumber(date.year(), date.month(), date.day());
}

std::optional<qint32> rolledDayNumber(int year, int month, int day) {
    const qint64 monthIndex = qint64(year) * 12 + (qint64(month) - 1);
    const qint64 fullYear = floorDiv(monthIndex, 12);
    const int fullMonth = int(monthIndex - fullYear * 12) + 1;
    // A day offset of at most 2^31 days spans under six million years, so a year further out
    // than that can never come back into range; leaving it out keeps the arithmetic exact.
    if (fullYear < -10'000'000 || fullYear > 10'000'000)
        return std::nullopt;
    return checked(daysFromCivil(fullYear, fullMonth, 1) - dayZero + (qint64(day) - 1));
}

std::optional<Ymd> dateOf(qint32 day) {
    if (!isDate(day))
        return std::nullopt;
    return civilFromDays(dayZero + day);
}

QDate toQDate(qint32 day) {
    const auto ymd = dateOf(day);
    return ymd ? QDate(ymd->year, ymd->month, ymd->day) : QDate();
}

qint32 todayDayNumber() {
    return dayNumber(QDate::currentDate()).value_or(NoDate);
}

std::optional<qint32> timeOfDay(int hours, int minutes, int seconds, int hundredths) {
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 ||
        hundredths < 0 || hundredths > 99)
        return std::nullopt;
    return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths + 1;
}

qint32 timeOfDayNow() {
    const QTime now = QTime::currentTime();
    return *timeOfDay(now.hour(), now.minute(), now.second(), now.msec() / 10);
}

} // namespace orvalis
