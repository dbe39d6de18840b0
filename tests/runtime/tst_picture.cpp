/*
 * Exercises Picture, which turns a picture text into a layout (kind, width, blank-when-zero,
 * alignment), formats numbers, texts and variants for display, and parses typed input into a
 * ParsedInput holding a number, a text or an error message. Data-driven tests cover accepted and
 * refused picture texts, formatting for each kind, parsing with its exact refusal messages, date
 * orders that depend on the locale, range checks, and round trips that format a value and parse it
 * back. Dates are day numbers and times are time-of-day units from DayNumber; both show 0 as
 * blank. The two-digit-year window is checked through the pictures and also directly with
 * expandTwoDigitYear.
 */
#include "runtime/DayNumber.h"
#include "runtime/Picture.h"

#include <QDate>
#include <QLocale>
#include <QTest>

#include <limits>

using namespace orvalis;

namespace {

// qFatal ends the whole test run rather than failing one row, so this helper is used only for
// fixed texts that are valid pictures.
Picture picture(const QString& text) {
    const auto parsed = Picture::fromText(text);
    if (!parsed)
        qFatal("not a picture: %s", qPrintable(text));
    return *parsed;
}

// Ends of the 64-bit range, used to check that formatting and parsing neither overflow nor lose
// digits at the limits.
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

} // namespace

class TestPicture : public QObject {
    Q_OBJECT
private slots:
    // The kind is stored and compared as an int. In these rows, letter case does not change the
    // layout, surrounding @ marks are accepted, a trailing B sets blank-when-zero, and only the
    // number pictures align right.
    void layoutFacts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("blankWhenZero");
        QTest::addColumn<bool>("rightAligned");
        QTest::newRow("s20") << "s20" << int(Picture::Kind::Text) << 20 << false << false;
        QTest::newRow("S1") << "S1" << int(Picture::Kind::Text) << 1 << false << false;
        QTest::newRow("@s200@") << "@s200@" << int(Picture::Kind::Text) << 200 << false << false;
        QTest::newRow("n6") << "n6" << int(Picture::Kind::Number) << 6 << false << true;
        QTest::newRow("N_3B") << "N_3B" << int(Picture::Kind::Number) << 3 << true << true;
        QTest::newRow("n-6") << "n-6" << int(Picture::Kind::Number) << 6 << false << true;
        // Each date width fits the longest text its style shows, e.g. 8 for 12/31/03, 12 for Sep
        // 30, 2003 and 18 for September 30, 2003.
        QTest::newRow("d1") << "d1" << int(Picture::Kind::Date) << 8 << false << false;
        QTest::newRow("d2b") << "d2b" << int(Picture::Kind::Date) << 10 << true << false;
        QTest::newRow("D02B") << "D02B" << int(Picture::Kind::Date) << 10 << true << false;
        QTest::newRow("d3b") << "d3b" << int(Picture::Kind::Date) << 12 << true << false;
        QTest::newRow("D4") << "D4" << int(Picture::Kind::Date) << 18 << false << false;
        QTest::newRow("t1") << "t1" << int(Picture::Kind::Time) << 5 << false << false;
        // A pattern's width counts only the characters between its P marks: ###-##-#### is 11,
        // (###) ###-#### is 14 and Page <<<# is 9. A B after the closing mark sets
        // blank-when-zero.
        QTest::newRow("social security")
            << "P###-##-####P" << int(Picture::Kind::Pattern) << 11 << false << false;
        QTest::newRow("telephone B")
            << "P(###) ###-####PB" << int(Picture::Kind::Pattern) << 14 << true << false;
        QTest::newRow("page") << "pPage <<<#p" << int(Picture::Kind::Pattern) << 9 << false
                              << false;
    }
    void layoutFacts() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, width);
        QFETCH(bool, blankWhenZero);
        QFETCH(bool, rightAligned);
        const auto p = Picture::fromText(text);
        QVERIFY(p);
        QCOMPARE(int(p->kind()), kind);
        QCOMPARE(p->width(), width);
        QCOMPARE(p->blankWhenZero(), blankWhenZero);
        QCOMPARE(p->alignment(), Qt::Alignment(rightAligned ? Qt::AlignRight : Qt::AlignLeft));
    }

    // Each text is also its row name. Refused forms include missing or zero widths, B on a text
    // picture, doubled flags or signs, unknown letters, date and time styles other than those
    // accepted above, unclosed patterns, patterns without digit positions, and opening and closing
    // marks of different case.
    void notPictures_data() {
        QTest::addColumn<QString>("text");
        for (const char* text : {"",        "@",
                                 "x20",     "s",
                                 "s0",      "s20B",
                                 "s2x",     "n",
                                 "n0",      "n--6",
                                 "n6BB",    "n99",
                                 "d",       "d5",
                                 "d0",      "d2c",
                                 "t",       "t2",
                                 "P###",    "PabcP",
                                 "P###p",   "P###################P",
                                 "s1234567"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void notPictures() {
        QFETCH(QString, text);
        // fromText returns an optional, so comparing with std::nullopt checks that nothing was
        // built.
        QCOMPARE(Picture::fromText(text), std::nullopt);
    }

    void formatNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("shown");
        // Dates of the examples: 73851 is 10 March 2003, 73000 is 9 November 2000.
        QTest::newRow("n6") << "n6" << qint64(1234) << " 1,234";
        QTest::newRow("n6 zero") << "n6" << qint64(0) << "     0";
        QTest::newRow("n6 too wide") << "n6" << qint64(1234567) << "1,234,567";
        QTest::newRow("n6 negative") << "n6" << qint64(-1234) << "-1,234";
        // Negative values pad like any other: -5 fills six places with four blanks and then -5.
        QTest::newRow("n-6 negative") << "n-6" << qint64(-5) << "    -5";
        QTest::newRow("n3 exactly three") << "n3" << qint64(100) << "100";
        // Width 2 cannot hold the lowest qint64, yet all its digits appear, so producing its
        // magnitude must not overflow.
        QTest::newRow("n2 lowest") << "n2" << int64Min << "-9,223,372,036,854,775,808";
        QTest::newRow("n_6") << "n_6" << qint64(1234) << "  1234";
        // The B flag turns zero into an empty string. Without it, N_2 shows 0 right-aligned.
        QTest::newRow("N_6B zero") << "N_6B" << qint64(0) << "";
        QTest::newRow("n_6B nonzero") << "n_6B" << qint64(12345) << " 12345";
        QTest::newRow("N_2 zero") << "N_2" << qint64(0) << " 0";
        // d1 shows a two-digit year and d2 a four-digit one. The day always has two digits and the
        // month is not padded: day number 4 shows as 1/01/01. A 0 in the picture, as in D02B and
        // d03, also pads the month or the day.
        QTest::newRow("d1") << "d1" << qint64(73851) << "3/10/03";
        QTest::newRow("d1 1801") << "d1" << qint64(4) << "1/01/01";
        QTest::newRow("d2") << "d2" << qint64(73000) << "11/09/2000";
        QTest::newRow("d2 one-digit month") << "d2" << qint64(73851) << "3/10/2003";
        QTest::newRow("d2b zero") << "d2b" << qint64(0) << "";
        QTest::newRow("D02B") << "D02B" << qint64(73851) << "03/10/2003";
        QTest::newRow("D02B zero") << "D02B" << qint64(0) << "";
        // 73851 - 5 is 5 March 2003, five days before 10 March.
        QTest::newRow("d3b") << "d3b" << qint64(73851 - 5) << "Mar 5, 2003";
        QTest::newRow("d03 two-digit day") << "d03" << qint64(73851 - 5) << "Mar 05, 2003";
        QTest::newRow("D3B zero") << "D3B" << qint64(0) << "";
        QTest::newRow("D4") << "D4" << qint64(73851 - 5) << "March 5, 2003";
        QTest::newRow("D4 last day") << "D4" << qint64(LastDayNumber) << "December 31, 9999";
        // Even without B, d2 shows an empty text for 0 and for any day outside 4 to LastDayNumber.
        QTest::newRow("d2 no date") << "d2" << qint64(0) << "";
        QTest::newRow("d2 day 3") << "d2" << qint64(3) << "";
        QTest::newRow("d2 negative") << "d2" << qint64(-1) << "";
        QTest::newRow("d2 beyond 9999") << "d2" << qint64(LastDayNumber + 1) << "";
        // Only hours and minutes are shown; the seconds and the last argument are dropped, not
        // rounded, so 09:05:59 still shows 09:05.
        QTest::newRow("t1") << "t1" << qint64(*timeOfDay(9, 5, 59, 99)) << "09:05";
        // Value 1 is midnight and TimeUnitsPerDay shows as 23:59. Zero and anything past the end
        // of the day show nothing.
        QTest::newRow("t1 midnight") << "t1" << qint64(1) << "00:00";
        QTest::newRow("t1 last") << "t1" << qint64(TimeUnitsPerDay) << "23:59";
        QTest::newRow("t1 no time") << "t1" << qint64(0) << "";
        QTest::newRow("t1 past midnight") << "t1" << qint64(TimeUnitsPerDay + 1) << "";
        // The value's digits fill the # positions, with leading zeros added. A value with more
        // digits than positions, or a negative one, is shown as its bare number.
        QTest::newRow("ssn") << "P###-##-####P" << qint64(123456789) << "123-45-6789";
        QTest::newRow("ssn leading zero") << "P###-##-####P" << qint64(12345678) << "012-34-5678";
        QTest::newRow("ssn zero") << "P###-##-####P" << qint64(0) << "000-00-0000";
        QTest::newRow("ssn too long") << "P###-##-####P" << qint64(1234567890) << "1234567890";
        QTest::newRow("ssn negative") << "P###-##-####P" << qint64(-5) << "-5";
        QTest::newRow("phone") << "P(###) ###-####P" << qint64(5551234567) << "(555) 123-4567";
        QTest::newRow("phone B zero") << "P(###) ###-####PB" << qint64(0) << "";
        QTest::newRow("phone B") << "P(###) ###-####PB" << qint64(5551234567) << "(555) 123-4567";
        QTest::newRow("phone 11 digits")
            << "P(###) ###-####P" << qint64(15551234567) << "15551234567";
        // In a p...p pattern the unused < positions close up. With P...P they stay as blanks,
        // giving Page    5. The # position always shows a digit, so 0 gives Page 0.
        QTest::newRow("page 5") << "pPage <<<#p" << qint64(5) << "Page 5";
        QTest::newRow("page 1020") << "pPage <<<#p" << qint64(1020) << "Page 1020";
        QTest::newRow("page 0") << "pPage <<<#p" << qint64(0) << "Page 0";
        QTest::newRow("fixed page 5") << "PPage <<<#P" << qint64(5) << "Page    5";
        // A text picture given a number shows its decimal text cut to the width.
        QTest::newRow("text picture") << "s3" << qint64(12345) << "123";
    }
    void formatNumbers() {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QFETCH(QString, shown);
        QCOMPARE(picture(text).format(value), shown);
    }

    void formatTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "s20"
                              << "Smith"
                              << "Smith";
        QTest::newRow("cut") << "s6"
                             << "Washington"
                             << "Washin";
        // Every line break, whether CR LF, LF or CR alone, becomes a single space so the value
        // stays on one line.
        QTest::newRow("one line") << "s255"
                                  << "first\r\nsecond\nthird\rfourth"
                                  << "first second third fourth";
        QTest::newRow("empty") << "S1"
                               << ""
                               << "";
        // A number picture reads the text as a number, with blanks around it allowed, and formats
        // that number. Text that is not a number shows as empty.
        QTest::newRow("number picture") << "n6"
                                        << " 1234 "
                                        << " 1,234";
        QTest::newRow("number picture blank") << "n_6B"
                                              << ""
                                              << "";
        QTest::newRow("number picture not a number") << "n6"
                                                     << "abc"
                                                     << "";
        // A date picture reads the text as a day number, not as a typed date.
        QTest::newRow("date picture") << "d2"
                                      << "73851"
                                      << "3/10/2003";
    }
    void formatTexts() {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(picture(text).format(value), shown);
    }

    // A null QVariant shows as empty for both text and number pictures. A qint32 formats like a
    // qint64, and a number held in a QString is read as a number first.
    void formatVariants() {
        QCOMPARE(picture("s10").format(QVariant(QString("Smith"))), QString("Smith"));
        QCOMPARE(picture("s10").format(QVariant()), QString());
        QCOMPARE(picture("n_6B").format(QVariant()), QString());
        QCOMPARE(picture("n6").format(QVariant(qint32(-4321))), QString("-4,321"));
        QCOMPARE(picture("d2").format(QVariant(qint32(73000))), QString("11/09/2000"));
        QCOMPARE(picture("n_6").format(QVariant(QString("42"))), QString("    42"));
    }

    void parseAccepted_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("value");
        // Blanks around a number are allowed, thousands separators must sit in groups of three,
        // and a leading plus sign is accepted.
        QTest::newRow("number") << "n6"
                                << "1234" << qint64(1234);
        QTest::newRow("number with blanks") << "n_6"
                                            << "   42  " << qint64(42);
        QTest::newRow("number grouped") << "n6"
                                        << "1,234,567" << qint64(1234567);
        QTest::newRow("number plus") << "n6"
                                     << "+7" << qint64(7);
        // In blank-when-zero pictures, empty or all-blank input reads as 0.
        QTest::newRow("number blank") << "N_6B"
                                      << "" << qint64(0);
        QTest::newRow("number only blanks") << "N_6B"
                                            << "    " << qint64(0);
        QTest::newRow("number negative") << "n-6"
                                         << "-1,234" << qint64(-1234);
        // -0 reads as 0 even in a picture without the minus flag.
        QTest::newRow("minus zero") << "n6"
                                    << "-0" << qint64(0);
        // The whole qint64 range parses, including the lowest value, whose magnitude has no
        // positive counterpart.
        QTest::newRow("highest") << "n-6"
                                 << "9223372036854775807" << int64Max;
        QTest::newRow("lowest") << "n-6"
                                << "-9223372036854775808" << int64Min;
        // Dates accept /, - or . between the parts, with or without leading zeros. d1 expands a
        // two-digit year through the window that twoDigitYears checks.
        QTest::newRow("date") << "d2"
                              << "3/10/2003" << qint64(73851);
        QTest::newRow("date zeros") << "D02B"
                                    << "03/10/2003" << qint64(73851);
        QTest::newRow("date dashes") << "d2"
                                     << "11-9-2000" << qint64(73000);
        QTest::newRow("date dots") << "d2"
                                   << "11.09.2000" << qint64(73000);
        QTest::newRow("date two-digit year") << "d1"
                                             << "3/10/03" << qint64(73851);
        QTest::newRow("date 1999") << "d1"
                                   << "12/31/99" << qint64(*dayNumber(1999, 12, 31));
        // Month names are accepted short or full, in any case, with or without a comma, before or
        // after the day, and even in a numeric picture.
        QTest::newRow("date short name") << "d3b"
                                         << "Mar 10, 2003" << qint64(73851);
        QTest::newRow("date full name") << "D4"
                                        << "march 10 2003" << qint64(73851);
        QTest::newRow("date day first") << "D4"
                                        << "10 March 2003" << qint64(73851);
        QTest::newRow("date name in numeric picture")
            << "d2"
            << "Sept 5, 2003" << qint64(*dayNumber(2003, 9, 5));
        // 2000 is a leap year, so 29 February exists. 1/1/1801 is the first date accepted, day
        // number 4.
        QTest::newRow("date leap day") << "d2"
                                       << "2/29/2000" << qint64(72746);
        QTest::newRow("date first") << "d2"
                                    << "1/1/1801" << qint64(4);
        // Blank input in a date picture reads as 0, the value that shows no date.
        QTest::newRow("date blank") << "d2b"
                                    << " " << qint64(0);
        // Times are read as hours and minutes, with or without a colon, or as hours alone. The
        // count starts at 1 at midnight with 100 units per second: 0:00:01 gives 101, and 09:30
        // gives 34200 s × 100 + 1 = 3420001.
        QTest::newRow("time") << "t1"
                              << "09:30" << qint64(3420001);
        QTest::newRow("time short") << "t1"
                                    << "9:30" << qint64(3420001);
        QTest::newRow("time no colon") << "t1"
                                       << "930" << qint64(3420001);
        QTest::newRow("time hours only") << "t1"
                                         << "9" << qint64(3240001);
        QTest::newRow("time seconds") << "t1"
                                      << "0:00:01" << qint64(101);
        QTest::newRow("time midnight") << "t1"
                                       << "00:00" << qint64(1);
        QTest::newRow("time blank") << "t1"
                                    << "" << qint64(0);
        // Pattern input is taken with or without the marks, so 012345678 fills the SSN. The PB
        // phone row also takes dashes in place of the parentheses and blank.
        QTest::newRow("ssn") << "P###-##-####P"
                             << "123-45-6789" << qint64(123456789);
        QTest::newRow("ssn bare") << "P###-##-####P"
                                  << "012345678" << qint64(12345678);
        QTest::newRow("ssn blank") << "P###-##-####P"
                                   << "" << qint64(0);
        QTest::newRow("phone") << "P(###) ###-####P"
                               << "(555) 123-4567" << qint64(5551234567);
        QTest::newRow("phone dashes") << "P(###) ###-####PB"
                                      << "555-123-4567" << qint64(5551234567);
        // The word Page matches in any case, may be left out, and may be followed by any number of
        // blanks. Leading zeros in the number are allowed.
        QTest::newRow("page") << "pPage <<<#p"
                              << "Page 12" << qint64(12);
        QTest::newRow("page bare") << "pPage <<<#p"
                                   << "0012" << qint64(12);
        QTest::newRow("page lower case") << "pPage <<<#p"
                                         << "page   7" << qint64(7);
    }
    // When parsing fails, the refusal text becomes the failure message, so a broken row names its
    // cause.
    void parseAccepted() {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(qint64, value);
        const ParsedInput parsed = picture(text).parse(typed);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        QCOMPARE(parsed.number, value);
    }

    // Bad input is refused with a text that tells the user what to type; nothing is stored.
    void parseRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        // Every malformed number gets this one message: letters, a decimal point, separators
        // outside groups of three, inner blanks, or a bare or doubled sign.
        const QString wholeNumber = "Enter a whole number.";
        QTest::newRow("letters") << "n6"
                                 << "12a" << wholeNumber;
        QTest::newRow("word") << "N_6B"
                              << "ten" << wholeNumber;
        QTest::newRow("decimal point") << "n_6"
                                       << "1.5" << wholeNumber;
        QTest::newRow("misplaced separator") << "n6"
                                             << "1,2" << wholeNumber;
        QTest::newRow("leading separator") << "n6"
                                           << ",123" << wholeNumber;
        QTest::newRow("inner blank") << "n6"
                                     << "12 34" << wholeNumber;
        QTest::newRow("sign only") << "n-6"
                                   << "-" << wholeNumber;
        QTest::newRow("two signs") << "n-6"
                                   << "--5" << wholeNumber;
        // Going past either end of qint64 gets its own message rather than wrapping around.
        QTest::newRow("overflow") << "n6"
                                  << "9223372036854775808"
                                  << "The number is too large.";
        QTest::newRow("negative overflow") << "n-6"
                                           << "-9223372036854775809"
                                           << "The number is too small.";
        // Without the minus flag a negative number is refused, although -0 is still taken as 0.
        QTest::newRow("negative not allowed") << "n_6"
                                              << "-5"
                                              << "Negative numbers cannot be entered here.";
        // Day errors name the month and the year, so 1900, which is not a leap year, refuses 29
        // February.
        QTest::newRow("31 February") << "d2"
                                     << "2/31/2003"
                                     << "There is no day 31 in February 2003.";
        QTest::newRow("29 February 1900") << "d2"
                                          << "2/29/1900"
                                          << "There is no day 29 in February 1900.";
        QTest::newRow("day 0") << "D02B"
                               << "03/00/2003"
                               << "There is no day 0 in March 2003.";
        QTest::newRow("month 13") << "d2"
                                  << "13/1/2003"
                                  << "There is no month 13.";
        // Dates before 1801 get their own message. A three-digit year is refused with it too, not
        // with the format message.
        QTest::newRow("before 1801") << "d2"
                                     << "12/31/1800"
                                     << "Dates before January 1, 1801 cannot be entered.";
        QTest::newRow("three-digit year") << "d2"
                                          << "1/1/203"
                                          << "Dates before January 1, 1801 cannot be entered.";
        // The example in a format message is 10 March 2003 drawn in the picture's own style, with
        // its zeros, year length and month name.
        QTest::newRow("date letters") << "d2"
                                      << "3/x/2003"
                                      << "Enter a date such as 3/10/2003.";
        QTest::newRow("date two parts") << "D02B"
                                        << "3/10"
                                        << "Enter a date such as 03/10/2003.";
        QTest::newRow("date four parts") << "d1"
                                         << "3/10/20/03"
                                         << "Enter a date such as 3/10/03.";
        QTest::newRow("unknown month") << "d3b"
                                       << "Foo 5, 2003"
                                       << "Enter a date such as Mar 10, 2003.";
        QTest::newRow("two month names") << "D4"
                                         << "March May 2003"
                                         << "Enter a date such as March 10, 2003.";
        // Parts with too many digits, such as a five-digit year or a long zero-padded day, are
        // format errors, not range errors.
        QTest::newRow("five-digit year") << "d2"
                                         << "1/1/20030"
                                         << "Enter a date such as 3/10/2003.";
        QTest::newRow("long day") << "d2"
                                  << "1/0000000000001/2003"
                                  << "Enter a date such as 3/10/2003.";
        // Every bad time shares one message: hour 24, minute 60, letters, four parts or a sign.
        const QString time = "Enter a time of day from 00:00 to 23:59, such as 09:30.";
        QTest::newRow("hour 24") << "t1"
                                 << "24:00" << time;
        QTest::newRow("minute 60") << "t1"
                                   << "10:60" << time;
        QTest::newRow("time letters") << "t1"
                                      << "9am" << time;
        QTest::newRow("time four parts") << "t1"
                                         << "1:2:3:4" << time;
        QTest::newRow("time negative") << "t1"
                                       << "-1:00" << time;
        // Pattern messages give the digit count and the pattern without its P marks. The count
        // must match exactly, and slashes in place of the marks are refused.
        const QString phone = "Enter 10 digits as (###) ###-####.";
        QTest::newRow("phone 11 digits") << "P(###) ###-####P"
                                         << "(555) 123-45678" << phone;
        QTest::newRow("phone 9 digits") << "P(###) ###-####PB"
                                        << "555 123 456" << phone;
        QTest::newRow("phone letters") << "P(###) ###-####P"
                                       << "555-CALL-NOW" << phone;
        QTest::newRow("phone negative") << "P(###) ###-####P"
                                        << "-5551234567" << phone;
        QTest::newRow("phone foreign mark") << "P(###) ###-####P"
                                            << "555/123/4567" << phone;
        const QString ssn = "Enter 9 digits as ###-##-####.";
        QTest::newRow("ssn short") << "P###-##-####P"
                                   << "12345678" << ssn;
        QTest::newRow("ssn negative") << "P###-##-####P"
                                      << "-123-45-6789" << ssn;
        // The < positions and the # position together allow 1 to 4 digits. The word must be Page
        // itself, not Pages.
        const QString page = "Enter 1 to 4 digits as Page ####.";
        QTest::newRow("page too big") << "pPage <<<#p"
                                      << "Page 12345" << page;
        QTest::newRow("page word only") << "pPage <<<#p"
                                        << "Page" << page;
        QTest::newRow("page other word") << "pPage <<<#p"
                                         << "Pages 5" << page;
        // The length message uses the singular for a width of one.
        QTest::newRow("text too long") << "s2"
                                       << "ABC"
                                       << "Enter at most 2 characters.";
        QTest::newRow("one character") << "S1"
                                       << "AB"
                                       << "Enter at most 1 character.";
    }
    void parseRefused() {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        const ParsedInput parsed = picture(text).parse(typed);
        QVERIFY(!parsed.ok());
        QCOMPARE(parsed.error, error);
    }

    // Three numbers are read month first when "/" parts them, as the pictures show dates; year
    // first when the year leads with four digits; with the marks of the user's own short date
    // form, in that form's order; otherwise month first.
    void parseDateOrders_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("value");
        // october3 is what 10/3/2003 means when read month first; march10 is the day-first or
        // year-first reading.
        const qint64 march10 = 73851, october3 = *dayNumber(2003, 10, 3);
        QTest::newRow("ISO") << "C"
                             << "2003-03-10" << march10;
        QTest::newRow("ISO with slashes") << "C"
                                          << "2003/3/10" << march10;
        QTest::newRow("German dots") << "de_DE"
                                     << "10.03.03" << march10;
        QTest::newRow("German dots, four-digit year") << "de_DE"
                                                      << "10.3.2003" << march10;
        QTest::newRow("German user, picture's slashes") << "de_DE"
                                                        << "10/3/2003" << october3;
        QTest::newRow("Dutch dashes") << "nl_NL"
                                      << "10-03-2003" << march10;
        QTest::newRow("dots without such a locale") << "C"
                                                    << "10.3.2003" << october3;
        QTest::newRow("US") << "en_US"
                            << "10/3/03" << october3;
    }
    void parseDateOrders() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(qint64, value);
        // setDefault changes the locale whose short date form the parsing follows. It is set back
        // to C before any check, so a failing row cannot leave its locale to the next row.
        QLocale::setDefault(QLocale(locale));
        const ParsedInput parsed = picture("d2").parse(typed);
        QLocale::setDefault(QLocale::c());
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        QCOMPARE(parsed.number, value);
    }

    // A picture that shows two digits of the year takes only the years those digits bring
    // back, so that what it shows reads back as the same date.
    void twoDigitYearPictureHoldsItsCentury() {
        // The window runs from 80 years back to 19 years ahead of the current year, so the
        // expected message and the years tried move with the clock.
        const int thisYear = QDate::currentDate().year();
        const QString refusal =
            QString("Enter a date from 1/1/%1 to 12/31/%2.").arg(thisYear - 80).arg(thisYear + 19);
        QCOMPARE(picture("d1").parse(QString("3/10/%1").arg(thisYear - 81)).error, refusal);
        QCOMPARE(picture("d1").parse(QString("3/10/%1").arg(thisYear + 20)).error, refusal);
        QVERIFY(picture("d1").parse(QString("3/10/%1").arg(thisYear - 80)).ok());
        // d2 shows four digits, so a year outside the window is still taken.
        QVERIFY(picture("d2").parse(QString("3/10/%1").arg(thisYear - 81)).ok());
    }

    // Trailing blanks are dropped before the width check, so abcde followed by two blanks fits s5.
    // Leading blanks are kept.
    void parseTexts() {
        const ParsedInput trailing = picture("s5").parse("  ab   ");
        QVERIFY(trailing.ok());
        QCOMPARE(trailing.text, QString("  ab"));
        const ParsedInput full = picture("s5").parse("abcde  ");
        QVERIFY(full.ok());
        QCOMPARE(full.text, QString("abcde"));
    }

    // Range checks serve fields such as a level from 0 to 10 or a duration from 1 to 500; the
    // bounds are shown the way the field shows its values.
    void parseInRange_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::newRow("inside") << "N_6"
                                << "10" << qint64(0) << qint64(10) << "";
        QTest::newRow("above") << "N_6"
                               << "11" << qint64(0) << qint64(10) << "Enter a number from 0 to 10.";
        // Blank input reads as 0 and is then range-checked, so it is refused when 0 lies below the
        // minimum.
        QTest::newRow("blank below")
            << "N_6B"
            << "" << qint64(1) << qint64(500) << "Enter a number from 1 to 500.";
        QTest::newRow("grouped bounds")
            << "n6"
            << "0" << qint64(1) << qint64(99999) << "Enter a number from 1 to 99,999.";
        // The bounds are formatted with the picture: 4 shows as 1/01/1801 and 73000 as 11/09/2000.
        QTest::newRow("date") << "d2"
                              << "11/10/2000" << qint64(4) << qint64(73000)
                              << "Enter a date from 1/01/1801 to 11/09/2000.";
        // Malformed input is reported before the range is looked at.
        QTest::newRow("bad input first")
            << "N_6"
            << "x" << qint64(0) << qint64(10) << "Enter a whole number.";
        // Range bounds do not apply to text pictures.
        QTest::newRow("text ignores range") << "s5"
                                            << "abc" << qint64(1) << qint64(2) << "";
    }
    void parseInRange() {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(QString, error);
        QCOMPARE(picture(text).parse(typed, min, max).error, error);
    }

    // What a field shows reads back as the value it holds, for every picture the windows use.
    void roundTrips_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("values");
        // The counts run from one digit to six, across the point where grouping starts (999 to
        // 1000).
        const QList<qint64> counts{0, 1, 9, 10, 999, 1000, 99999, 123456};
        // The days include 0 (no date), 4 and LastDayNumber as the first and last valid days, and
        // 72746, which is 29 February 2000.
        const QList<qint64> days{0, 4, 5, 36221, 36222, 72746, 73000, 73851, LastDayNumber};
        const QList<qint64> recentDays{0, *dayNumber(1999, 12, 31), 73000, 73851, todayDayNumber()};
        for (const char* text : {"n2", "n3", "n6", "n_6", "N_6", "n_6B", "N_6B", "N_3B", "N_2"})
            QTest::newRow(text) << QString(text) << counts;
        // n-6 adds negative values and both qint64 extremes.
        QTest::newRow("n-6") << "n-6" << QList<qint64>{0, -1,      -1000,    -999999,
                                                       5, 1234567, int64Min, int64Max};
        for (const char* text : {"d2", "d2b", "D2B", "D2b", "D02B", "d3b", "D3b", "D3B", "D4"})
            QTest::newRow(text) << QString(text) << days;
        // Two-digit years can only bring back years near the present.
        QTest::newRow("d1") << "d1" << recentDays;
        QTest::newRow("t1") << "t1"
                            << QList<qint64>{0, 1, *timeOfDay(9, 30), *timeOfDay(23, 59),
                                             *timeOfDay(12, 0)};
        QTest::newRow("ssn") << "P###-##-####P" << QList<qint64>{0, 1, 12345678, 999999999};
        QTest::newRow("phone") << "P(###) ###-####P" << QList<qint64>{0, 5551234567, 9999999999};
        // A value of 1 shows with nine leading zeros in the PB phone and must still read back as
        // 1.
        QTest::newRow("phone B") << "P(###) ###-####PB" << QList<qint64>{0, 5551234567, 1};
        // The page pattern has four digit positions, so 9999 is the largest value that fits.
        QTest::newRow("page") << "pPage <<<#p" << QList<qint64>{0, 1, 10, 100, 1000, 9999};
        QTest::newRow("fixed page") << "PPage <<<#P" << QList<qint64>{0, 1, 10, 9999};
    }
    // Each value is formatted and then parsed back, and it must return the same number. The
    // failure message carries the value, the shown text and the error, because QVERIFY2 stops at
    // the first failing value of the row.
    void roundTrips() {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, values);
        const Picture p = picture(text);
        for (qint64 value : values) {
            const QString shown = p.format(value);
            const ParsedInput back = p.parse(shown);
            QVERIFY2(back.ok(),
                     qPrintable(QString("%1 shown as '%2': %3").arg(value).arg(shown, back.error)));
            QCOMPARE(back.number, value);
        }
    }

    // The values are empty, a single letter, a non-ASCII name cut to the width and a text that
    // fills the width exactly; for s1 the last two are M and x.
    void roundTripTexts() {
        for (const char* text : {"s1", "S1", "s20", "s255"}) {
            const Picture p = picture(text);
            for (const QString& value : {QString(), QString("A"), QString("Müller").left(p.width()),
                                         QString(p.width(), u'x')}) {
                const ParsedInput back = p.parse(p.format(value));
                QVERIFY(back.ok());
                QCOMPARE(back.text, value);
            }
        }
    }

    void twoDigitYears_data() {
        QTest::addColumn<int>("twoDigits");
        QTest::addColumn<int>("thisYear");
        QTest::addColumn<int>("year");
        // The window covers thisYear - 80 to thisYear + 19. In 2025, 44 is 2044 but 45 is 1945. In
        // 1995, 1914 would be 81 years back, so 14 becomes 2014.
        QTest::newRow("this year") << 25 << 2025 << 2025;
        QTest::newRow("19 ahead") << 44 << 2025 << 2044;
        QTest::newRow("20 ahead is past") << 45 << 2025 << 1945;
        QTest::newRow("80 back") << 50 << 2030 << 1950;
        QTest::newRow("last century") << 99 << 2025 << 1999;
        QTest::newRow("across the century") << 5 << 1995 << 2005;
        QTest::newRow("81 back is ahead") << 14 << 1995 << 2014;
        QTest::newRow("zero") << 0 << 2003 << 2000;
    }
    void twoDigitYears() {
        QFETCH(int, twoDigits);
        QFETCH(int, thisYear);
        QFETCH(int, year);
        QCOMPARE(expandTwoDigitYear(twoDigits, thisYear), year);
    }
};

QTEST_GUILESS_MAIN(TestPicture)
#include "tst_picture.moc"
