#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <limits>
#include <optional>

namespace orvalis {

// What typed text turned into: a number (numbers, day numbers, times, pattern digits) or a text
// (text pictures), or an error text that tells the user what to type instead.
struct ParsedInput {
    qint64 number = 0;
    QString text;
    QString error; // empty when the input was accepted

    bool ok() const { return error.isEmpty(); }
};

// A display picture: how a field's value is shown and edited. Written as in a window's design,
// with or without the surrounding "@":
//
//   sN, SN        text of N characters
//   nN            whole number in N positions, right-aligned, with "," between thousands
//   n_N           the same without thousands separators
//   n-N, n-_N     the same, also accepting negative input (negative values always show their sign)
//   d1            date as m/dd/yy        d2  as m/dd/yyyy      (d01, d02: month always two digits)
//   d3            date as Mar 5, 2003    d4  as March 5, 2003  (d03, d04: day always two digits)
//   t1            time of day as hh:mm
//   P...P         pattern: every # is a digit, every < a digit shown as a blank while it is a
//                 leading zero, everything else appears as written
//   p...p         the same, with the blanks of leading zeros left out ("pPage <<<#p": "Page 5")
//
// The letter's case does not matter except inside a pattern. A trailing B or b means the value
// 0 is shown as nothing. A date, time or number shown as nothing reads back as 0.
class Picture {
public:
    enum class Kind { Text, Number, Date, Time, Pattern };

    // The picture written in text; nothing when the text is not a picture.
    static std::optional<Picture> fromText(const QString& text);

    QString text() const { return text_; } // as written, without "@"
    Kind kind() const { return kind_; }
    bool blankWhenZero() const { return blankWhenZero_; }

    // The number of characters the picture lays its values out in: the text length, the number's
    // positions, the longest date of the form. A number too large for its positions is shown in
    // full rather than cut or hidden, so its text can be longer than this.
    int width() const { return width_; }
    // Numbers are right-aligned; everything else is left-aligned.
    Qt::Alignment alignment() const;

    // The value as shown. A date, time or number picture takes a number; a text picture takes a
    // text and puts it on one line (a line break becomes a blank) cut to its length. A number
    // that is not a date or a time of day shows as nothing in a date or time picture; one that
    // does not fit a pattern (negative, or more digits than it has places) shows as a plain
    // number, never with digits left out.
    QString format(qint64 value) const;
    QString format(const QString& value) const;
    // A number picture given a text shows the whole number the text holds (blank text is 0),
    // or nothing when it holds none; a text picture given a number shows its digits.
    // The variant form dispatches on the picture's kind: an empty variant counts as 0 or "".
    QString format(const QVariant& value) const;

    // Reads what the user typed. Blanks around the input do not matter (a text keeps its leading
    // blanks), and empty input is 0 (or the empty text). Numbers may carry "," between
    // thousands; dates month first ("3/10/2003"), year first ("2003-03-10"), in the user's short
    // form ("10.03.03": QLocale()) or with the month's name ("Mar 10, 2003"), a two-digit year
    // being from 80 years before to 19 after this one; times as "9:30"; patterns as shown or as the
    // bare digits. Anything else, a value that does not exist (31 February) or one that does not
    // fit (an 11-digit telephone number, a number beyond 64 bits, a text longer than the picture)
    // is refused with an error text meant for the user.
    ParsedInput parse(const QString& typed) const;
    // The same, also refusing a number outside min..max (day numbers for dates); the error text
    // shows both bounds in this picture.
    ParsedInput parse(const QString& typed, qint64 min, qint64 max) const;

private:
    Picture() = default;

    QString formatNumber(qint64 value) const;
    QString formatDate(qint64 value) const;
    QString formatTime(qint64 value) const;
    QString formatPattern(qint64 value) const;
    QString formatText(const QString& value) const;

    ParsedInput parseNumber(const QString& typed) const;
    ParsedInput parseDate(const QString& typed) const;
    ParsedInput parseTime(const QString& typed) const;
    ParsedInput parsePattern(const QString& typed) const;
    ParsedInput parseText(const QString& typed) const;

    QString text_;
    Kind kind_ = Kind::Text;
    bool blankWhenZero_ = false;
    int width_ = 0;
    // numbers
    bool grouped_ = false;
    bool negativeAllowed_ = false;
    // dates
    int dateForm_ = 0; // 1 to 4, as the picture's number
    bool twoDigitMonth_ = false;
    // patterns
    QString pattern_; // between the delimiters
    bool squeezeBlanks_ = false;
    int digitPlaces_ = 0;    // # and <
    int requiredDigits_ = 0; // #
};

// Two-digit years typed into a date: the year from 80 years before to 19 years after thisYear
// that ends in those two digits.
int expandTwoDigitYear(int twoDigits, int thisYear);

} // namespace orvalis
