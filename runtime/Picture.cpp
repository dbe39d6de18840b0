/*
 * Turns a picture, a short text naming how a field is shown and typed, into a Picture with a kind,
 * a width and a few flags. Those fields are set once by fromText and never changed afterwards.
 * format turns a stored value into display text and parse turns typed text back into a number or a
 * string. Both dispatch on the kind to one helper per kind, and each parser's error text is meant
 * to be shown to the user as it stands. The range-checked parse reuses format to write its limits
 * in the field's own form.
 */
#include "runtime/Picture.h"

#include "runtime/DayNumber.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace orvalis {

namespace {

const char* const monthNames[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};

// 10 March 2003, the day shown in the examples of error texts.
constexpr qint32 exampleDay = 73851;

// Digits of a count in a single-digit-or-more field of a picture ("20" in "s20").
std::optional<int> readCount(const QString& text, qsizetype& at, int max) {
    // At most six digits are read, so toInt cannot overflow. For "s20", at moves from 1 to 3 and
    // 20 is returned. A count of zero or above max is refused, but at is left after the digits
    // either way.
    const qsizetype start = at;
    while (at < text.size() && text[at].isDigit() && at - start < 6)
        ++at;
    if (at == start)
        return std::nullopt;
    const int count = text.mid(start, at - start).toInt();
    if (count < 1 || count > max)
        return std::nullopt;
    return count;
}

// Consumes a "B" or "b" only when it is there; at is advanced only in that case.
bool readBlankFlag(const QString& text, qsizetype& at) {
    if (at < text.size() && (text[at] == u'B' || text[at] == u'b')) {
        ++at;
        return true;
    }
    return false;
}

// Accepts only ASCII digits, unlike QChar::isDigit. An empty view gives false, so "1,,234" and
// "9:" are refused.
bool allAsciiDigits(QStringView text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !text.isEmpty();
}

// A ParsedInput carrying only a number; its other members keep their defaults.
ParsedInput accepted(qint64 number) {
    ParsedInput result;
    result.number = number;
    return result;
}

// A ParsedInput carrying only an error text for the user.
ParsedInput refused(const QString& error) {
    ParsedInput result;
    result.error = error;
    return result;
}

// The month a typed name stands for: a full English name or any start of one from three
// letters on ("Mar", "Sept"), in any case; 0 when none.
int monthFromName(const QString& name) {
    // Two letters are too few, so "Ma" is refused rather than taken as March. "sept" matches
    // September, and the first month in calendar order that fits is returned.
    if (name.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m)
        if (QString::fromLatin1(monthNames[m]).startsWith(name, Qt::CaseInsensitive))
            return m + 1;
    return 0;
}

// Where month, day and year stand among the three numbers of a typed date.
struct DateOrder {
    // The defaults, positions 0, 1 and 2, mean month first.
    int month = 0, day = 1, year = 2;
};

// The order of the parts of the user's own short date form, and the mark between them, when
// that form is three numbers ("dd.MM.yy", "yyyy-MM-dd"); nothing otherwise.
std::optional<std::pair<DateOrder, QChar>> localeDateOrder() {
    // Walks the format in runs of one repeated character. For "dd.MM.yy" the runs give day 0,
    // separator '.', month 1 and year 2. A run of d or M longer than two ("MMM", "dddd"), or a
    // fourth part, means the form is not three numbers.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    DateOrder order;
    QChar separator;
    int part = 0;
    for (qsizetype at = 0; at < format.size();) {
        const QChar c = format[at];
        qsizetype end = at;
        while (end < format.size() && format[end] == c)
            ++end;
        if (c == u'd' || c == u'M' || c == u'y') {
            if (part > 2 || (c != u'y' && end - at > 2))
                return std::nullopt; // a weekday or a month's name
            (c == u'd' ? order.day : c == u'M' ? order.month : order.year) = part++;
        } else if (!c.isSpace() && separator.isNull()) {
            separator = c;
        }
        at = end;
    }
    // Each of day, month and year must have a position of its own; a form like "d.M.d" is refused.
    if (part != 3 || order.day == order.month || order.day == order.year ||
        order.month == order.year)
        return std::nullopt;
    return std::pair{order, separator};
}

// How the three numbers of a typed date are read. Separated by "/" they are read month first, as
// the date pictures show dates; a year of four digits first is read year, month, day, as ISO
// dates are written; typed with the marks of the user's own short form, in that form's order;
// anything else month first.
DateOrder dateOrderOf(const QStringList& numbers, const QString& separators) {
    // True only when at least one mark was typed and every mark is the given one.
    const auto allAre = [&separators](QChar mark) {
        return !separators.isEmpty() && std::all_of(separators.begin(), separators.end(),
                                                    [mark](QChar c) { return c == mark; });
    };
    // A long first number with two short ones is read year, month, day, whatever the marks.
    // "2003-03-10" therefore works in any locale.
    if (numbers[0].size() > 2 && numbers[1].size() <= 2 && numbers[2].size() <= 2)
        return {.month = 1, .day = 2, .year = 0};
    // Checked before the locale, so "3/10/03" stays month first even where the user's own form is
    // day first.
    if (allAre(u'/'))
        return {};
    // With a locale form of "dd.MM.yy", typing "10.03.03" is read day first.
    if (const auto own = localeDateOrder(); own && allAre(own->second))
        return own->first;
    return {};
}

} // namespace

// Keeps the year within thisYear-80 to thisYear+19. With thisYear 2025, 50 gives 2050, which is
// above 2044 and becomes 1950. 30 gives 2030 and stays, and 03 gives 2003.
int expandTwoDigitYear(int twoDigits, int thisYear) {
    int year = thisYear - thisYear % 100 + twoDigits;
    if (year > thisYear + 19)
        year -= 100;
    else if (year < thisYear - 80)
        year += 100;
    return year;
}

// The leading "@" is dropped, and a trailing "@" only when a leading one was there.
std::optional<Picture> Picture::fromText(const QString& written) {
    QString text = written;
    if (text.startsWith(u'@')) {
        text.remove(0, 1);
        if (text.endsWith(u'@'))
            text.chop(1);
    }
    if (text.isEmpty())
        return std::nullopt;

    Picture picture;
    picture.text_ = text;
    const QChar first = text[0];
    qsizetype at = 1;
    // The first letter chooses the kind in either case.
    switch (first.toLower().unicode()) {
    case u's': {
        // A text picture is "s" followed by a width from 1 to 65535.
        const auto count = readCount(text, at, 65535);
        if (!count)
            return std::nullopt;
        picture.kind_ = Kind::Text;
        picture.width_ = *count;
        break;
    }
    case u'n': {
        picture.kind_ = Kind::Number;
        picture.grouped_ = true;
        bool minusSeen = false, blankFillSeen = false;
        // "-" allows negatives and "_" turns grouping off. Each may appear once, in either order.
        // "n-_9B" is negative-allowed, ungrouped, 9 wide and blank when zero; "n--9" is refused.
        while (at < text.size() && (text[at] == u'-' || text[at] == u'_')) {
            bool& seen = text[at] == u'-' ? minusSeen : blankFillSeen;
            if (seen)
                return std::nullopt;
            seen = true;
            ++at;
        }
        picture.negativeAllowed_ = minusSeen;
        picture.grouped_ = !blankFillSeen;
        const auto count = readCount(text, at, 30);
        if (!count)
            return std::nullopt;
        picture.width_ = *count;
        picture.blankWhenZero_ = readBlankFlag(text, at);
        break;
    }
    case u'd': {
        picture.kind_ = Kind::Date;
        // A "0" followed by a digit asks for two-digit month and day, as in "d02". "d0" alone
        // fails the form check below.
        if (at + 1 < text.size() && text[at] == u'0' && text[at + 1].isDigit()) {
            picture.twoDigitMonth_ = true;
            ++at;
        }
        if (at >= text.size() || text[at] < u'1' || text[at] > u'4')
            return std::nullopt;
        picture.dateForm_ = text[at].unicode() - u'0';
        ++at;
        // Widths of the longest text of each form: "12/31/03" is 8, "12/31/2003" is 10, "Mar 10,
        // 2003" is 12 and "September 30, 2003" is 18.
        static constexpr int widths[] = {8, 10, 12, 18};
        picture.width_ = widths[picture.dateForm_ - 1];
        picture.blankWhenZero_ = readBlankFlag(text, at);
        break;
    }
    case u't': {
        // Only "t1" exists; its width fits "HH:MM".
        if (at >= text.size() || text[at] != u'1')
            return std::nullopt;
        ++at;
        picture.kind_ = Kind::Time;
        picture.width_ = 5;
        picture.blankWhenZero_ = readBlankFlag(text, at);
        break;
    }
    case u'p': {
        // The closing delimiter is the same letter as the opening one, perhaps followed by B.
        qsizetype end = text.size();
        // end >= 3 keeps a lone "pB" from taking its own opening letter as the closing one. "pPage
        // <<#pB" sets blank-when-zero and closes at the second "p".
        if (end >= 3 && (text[end - 1] == u'B' || text[end - 1] == u'b') &&
            text[end - 2] == first) {
            picture.blankWhenZero_ = true;
            --end;
        }
        // A bare "p" or a missing closing letter is refused; the closing letter must match the
        // opening one's case.
        if (end < 2 || text[end - 1] != first)
            return std::nullopt;
        picture.kind_ = Kind::Pattern;
        // The text between the delimiters; "#" marks a required digit and "<" an optional leading
        // one.
        picture.pattern_ = text.mid(1, end - 2);
        // Only a lower-case opening letter drops blank places instead of showing spaces.
        picture.squeezeBlanks_ = first == u'p';
        picture.requiredDigits_ = int(picture.pattern_.count(u'#'));
        picture.digitPlaces_ = picture.requiredDigits_ + int(picture.pattern_.count(u'<'));
        // 18 digits always fit a 64-bit number.
        if (picture.digitPlaces_ < 1 || picture.digitPlaces_ > 18)
            return std::nullopt;
        picture.width_ = int(picture.pattern_.size());
        // The whole text has been consumed, so the check below passes.
        at = text.size();
        break;
    }
    default:
        return std::nullopt;
    }
    // Trailing characters such as those in "s20x" or "t1x" are refused.
    if (at != text.size())
        return std::nullopt;
    return picture;
}

// Numbers line up on the right; every other kind on the left.
Qt::Alignment Picture::alignment() const {
    return kind_ == Kind::Number ? Qt::AlignRight : Qt::AlignLeft;
}

QString Picture::format(qint64 value) const {
    // A text picture shows the digits as text and ignores blank-when-zero; the other kinds check
    // that flag before dispatching.
    if (kind_ == Kind::Text)
        return formatText(QString::number(value));
    if (value == 0 && blankWhenZero_)
        return {};
    switch (kind_) {
    case Kind::Number:
        return formatNumber(value);
    case Kind::Date:
        return formatDate(value);
    case Kind::Time:
        return formatTime(value);
    case Kind::Pattern:
        return formatPattern(value);
    case Kind::Text:
        break;
    }
    return {};
}

QString Picture::format(const QString& value) const {
    if (kind_ == Kind::Text)
        return formatText(value);
    // A blank string counts as zero, so blank-when-zero pictures show nothing. A string that is
    // not an integer shows as empty.
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return format(qint64(0));
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok);
    return ok ? format(number) : QString();
}

QString Picture::format(const QVariant& value) const {
    if (kind_ == Kind::Text)
        return formatText(value.toString());
    // Strings take the string path so that blank and non-numeric text is handled as above; any
    // other type is converted with toLongLong.
    if (value.typeId() == QMetaType::QString)
        return format(value.toString());
    return format(value.toLongLong());
}

// CRLF is replaced first so that it becomes one space, not two; the result is cut to the width.
QString Picture::formatText(const QString& value) const {
    QString oneLine = value;
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    oneLine.replace(u'\n', u' ');
    oneLine.replace(u'\r', u' ');
    return oneLine.left(width_);
}

QString Picture::formatNumber(qint64 value) const {
    // The magnitude as unsigned, so that the lowest 64-bit value has one too.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    // Commas go in every three digits from the right, so 1234567 becomes "1,234,567".
    // rightJustified only pads, so a longer number is shown in full.
    QString digits = QString::number(magnitude);
    if (grouped_)
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, u',');
    if (value < 0)
        digits.prepend(u'-');
    return digits.rightJustified(width_, u' ');
}

// Day numbers outside the known range show as empty. Forms 1 and 2 always pad the day to two
// digits, while the flag pads the month and the form 3 and 4 day. For exampleDay, form 1 gives
// "3/10/03" and form 3 "Mar 10, 2003".
QString Picture::formatDate(qint64 value) const {
    if (value < FirstDayNumber || value > LastDayNumber)
        return {};
    const Ymd date = *dateOf(qint32(value));
    const QString year = QString::number(date.year);
    const QString day = QString::number(date.day).rightJustified(twoDigitMonth_ ? 2 : 1, u'0');
    const QString month = QString::number(date.month).rightJustified(twoDigitMonth_ ? 2 : 1, u'0');
    const QString twoDigitDay = QString::number(date.day).rightJustified(2, u'0');
    switch (dateForm_) {
    case 1:
        return month + u'/' + twoDigitDay + u'/' +
               QString::number(date.year % 100).rightJustified(2, u'0');
    case 2:
        return month + u'/' + twoDigitDay + u'/' + year;
    case 3:
        return QString::fromLatin1(monthNames[date.month - 1]).left(3) + u' ' + day +
               QStringLiteral(", ") + year;
    default:
        return QString::fromLatin1(monthNames[date.month - 1]) + u' ' + day + QStringLiteral(", ") +
               year;
    }
}

// Value 1 is 00:00 and each minute spans 6000 units, so 6001 gives "00:01". Zero and out-of-range
// values show as empty.
QString Picture::formatTime(qint64 value) const {
    if (value < 1 || value > TimeUnitsPerDay)
        return {};
    const qint64 minutes = (value - 1) / 6000;
    return QString::number(minutes / 60).rightJustified(2, u'0') + u':' +
           QString::number(minutes % 60).rightJustified(2, u'0');
}

// Negative values and values with more digits than places are shown as plain digits.
QString Picture::formatPattern(qint64 value) const {
    const QString digits = QString::number(value);
    if (value < 0 || digits.size() > digitPlaces_)
        return digits;
    // The digits are padded with zeros to one per place. A "<" place holding a leading zero is
    // dropped or shown as a blank; once a digit or any "#" place has been shown, later zeros are
    // kept. With "<<#" and 5 the padding is "005": "p" shows "5" and "P" shows "  5".
    const QString padded = digits.rightJustified(digitPlaces_, u'0');
    QString shown;
    qsizetype next = 0;
    bool leading = true;
    for (QChar c : pattern_) {
        if (c != u'#' && c != u'<') {
            shown += c;
            continue;
        }
        const QChar digit = padded[next++];
        if (c == u'<' && leading && digit == u'0') {
            if (!squeezeBlanks_)
                shown += u' ';
            continue;
        }
        leading = false;
        shown += digit;
    }
    return shown;
}

ParsedInput Picture::parse(const QString& typed) const {
    switch (kind_) {
    case Kind::Text:
        return parseText(typed);
    case Kind::Number:
        return parseNumber(typed);
    case Kind::Date:
        return parseDate(typed);
    case Kind::Time:
        return parseTime(typed);
    case Kind::Pattern:
        return parsePattern(typed);
    }
    // Reached only if kind_ holds none of the listed kinds.
    return refused(QStringLiteral("This field cannot be edited."));
}

ParsedInput Picture::parse(const QString& typed, qint64 min, qint64 max) const {
    ParsedInput result = parse(typed);
    // Text input and refusals pass through unchecked. The limits are shown in the field's own form
    // with the padding trimmed.
    if (!result.ok() || kind_ == Kind::Text || (result.number >= min && result.number <= max))
        return result;
    const QString low = format(min).trimmed();
    const QString high = format(max).trimmed();
    switch (kind_) {
    case Kind::Number:
        return refused(QStringLiteral("Enter a number from %1 to %2.").arg(low, high));
    case Kind::Date:
        return refused(QStringLiteral("Enter a date from %1 to %2.").arg(low, high));
    case Kind::Time:
        return refused(QStringLiteral("Enter a time from %1 to %2.").arg(low, high));
    default:
        return refused(QStringLiteral("Enter a value from %1 to %2.").arg(low, high));
    }
}

// Only trailing blanks are dropped; leading blanks count toward the width.
ParsedInput Picture::parseText(const QString& typed) const {
    QString text = typed;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (text.size() > width_)
        return refused(width_ == 1 ? QStringLiteral("Enter at most 1 character.")
                                   : QStringLiteral("Enter at most %1 characters.").arg(width_));
    ParsedInput result;
    result.text = text;
    return result;
}

// An empty entry means zero.
ParsedInput Picture::parseNumber(const QString& typed) const {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return accepted(0);
    const QString shape = QStringLiteral("Enter a whole number.");
    bool negative = false;
    QStringView body(text);
    if (body.front() == u'-' || body.front() == u'+') {
        negative = body.front() == u'-';
        body = body.mid(1);
    }
    // Thousands separators are taken only where they belong, so that "1,2" is not read as 12.
    const QList<QStringView> groups = body.split(u',');
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QStringView group = groups[g];
        const bool sizeFits =
            groups.size() == 1 || (g == 0 ? group.size() <= 3 : group.size() == 3);
        if (!allAsciiDigits(group) || !sizeFits)
            return refused(shape);
    }
    // A negative may reach one more than the largest positive, so the lowest 64-bit value can be
    // typed.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (QChar c : body) {
        if (c == u',')
            continue;
        const unsigned digit = c.unicode() - u'0';
        // magnitude*10+digit stays within limit exactly when magnitude <= (limit-digit)/10 in
        // integer division, so the test comes before the multiplication.
        if (magnitude > (limit - digit) / 10)
            return refused(negative ? QStringLiteral("The number is too small.")
                                    : QStringLiteral("The number is too large."));
        magnitude = magnitude * 10 + digit;
    }
    // "-0" is accepted even where negatives are not.
    if (negative && magnitude != 0 && !negativeAllowed_)
        return refused(QStringLiteral("Negative numbers cannot be entered here."));
    return accepted(negative ? qint64(0 - magnitude) : qint64(magnitude));
}

ParsedInput Picture::parseDate(const QString& typed) const {
    const QString text = typed.trimmed();
    // An empty entry means no date, stored as zero.
    if (text.isEmpty())
        return accepted(0);
    const ParsedInput shape =
        refused(QStringLiteral("Enter a date such as %1.").arg(formatDate(exampleDay)));

    // Split into runs of digits and runs of letters; blanks, "/", "-", "." and "," separate them.
    QStringList numbers;
    QString separators; // the marks between the parts, blanks left out
    QString name;
    int namePosition = -1;
    int position = 0;
    // Cuts the text into runs of digits and runs of letters. position counts these runs, so
    // namePosition is the index of the word among them. A second word, or any other character, is
    // refused.
    for (qsizetype at = 0; at < text.size();) {
        const QChar c = text[at];
        if (c.isSpace() || c == u'/' || c == u'-' || c == u'.' || c == u',') {
            if (!c.isSpace())
                separators += c;
            ++at;
            continue;
        }
        qsizetype end = at;
        if (c >= u'0' && c <= u'9') {
            while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
                ++end;
            numbers << text.mid(at, end - at);
        } else if (c.isLetter()) {
            while (end < text.size() && text[end].isLetter())
                ++end;
            if (!name.isEmpty())
                return shape;
            name = text.mid(at, end - at);
            namePosition = position;
        } else {
            return shape;
        }
        ++position;
        at = end;
    }

    int month = 0, day = 0;
    QString yearText;
    if (!name.isEmpty()) {
        // "Mar 10, 2003" or "10 March 2003".
        month = monthFromName(name);
        if (month == 0 || numbers.size() != 2 || namePosition > 1 || numbers[0].size() > 2)
            return shape;
        day = numbers[0].toInt();
        yearText = numbers[1];
    } else {
        // Without a name exactly three numbers are needed, and the month and day may have at most
        // two digits each.
        if (numbers.size() != 3)
            return shape;
        const DateOrder order = dateOrderOf(numbers, separators);
        const QString& monthText = numbers[order.month];
        const QString& dayText = numbers[order.day];
        if (monthText.size() > 2 || dayText.size() > 2)
            return shape;
        month = monthText.toInt();
        day = dayText.toInt();
        yearText = numbers[order.year];
    }
    // One or two year digits are expanded by the window. Three or four are taken as written, so
    // "003" is year 3 and fails the FirstYear check.
    if (yearText.size() > 4)
        return shape;
    int year = yearText.toInt();
    const int thisYear = QDate::currentDate().year();
    if (yearText.size() <= 2)
        year = expandTwoDigitYear(year, thisYear);

    if (month < 1 || month > 12)
        return refused(QStringLiteral("There is no month %1.").arg(month));
    if (year < FirstYear)
        return refused(QStringLiteral("Dates before January 1, 1801 cannot be entered."));
    if (day < 1 || day > daysInMonth(year, month))
        return refused(QStringLiteral("There is no day %1 in %2 %3.")
                           .arg(day)
                           .arg(QString::fromLatin1(monthNames[month - 1]))
                           .arg(year));
    // A picture that shows two digits of the year holds only the years they bring back; any
    // other year would come back as another century the next time the field is read.
    if (dateForm_ == 1 && expandTwoDigitYear(year % 100, thisYear) != year)
        return refused(QStringLiteral("Enter a date from 1/1/%1 to 12/31/%2.")
                           .arg(thisYear - 80)
                           .arg(thisYear + 19));
    // The checks above leave only valid dates, so the dereference holds a value.
    return accepted(*dayNumber(year, month, day));
}

// An empty entry means no time, stored as zero.
ParsedInput Picture::parseTime(const QString& typed) const {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return accepted(0);
    const ParsedInput refusal =
        refused(QStringLiteral("Enter a time of day from 00:00 to 23:59, such as 09:30."));
    QList<QStringView> parts = QStringView(text).split(u':');
    // "930" splits into "9" and "30", and "0930" into "09" and "30". Up to three colon parts give
    // hours, minutes and seconds, and "9" alone is 9:00.
    if (parts.size() == 1 && (parts[0].size() == 3 || parts[0].size() == 4)) {
        // "930" or "0930": hours and minutes without the colon.
        parts = {parts[0].chopped(2), parts[0].last(2)};
    }
    if (parts.size() > 3)
        return refusal;
    int values[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // An empty part, as in "9:", fails here.
        if (!allAsciiDigits(parts[i]) || parts[i].size() > 2)
            return refusal;
        values[i] = parts[i].toInt();
    }
    // timeOfDay decides whether the hours, minutes and seconds form a time of day.
    const auto time = timeOfDay(values[0], values[1], values[2]);
    return time ? accepted(*time) : refusal;
}

ParsedInput Picture::parsePattern(const QString& typed) const {
    QString text = typed.trimmed();
    if (text.isEmpty())
        return accepted(0);
    // The error text shows every place as "#".
    QString shape = pattern_;
    shape.replace(u'<', u'#');
    const ParsedInput refusal =
        refused(requiredDigits_ == digitPlaces_
                    ? QStringLiteral("Enter %1 digits as %2.").arg(digitPlaces_).arg(shape)
                    : QStringLiteral("Enter %1 to %2 digits as %3.")
                          .arg(requiredDigits_)
                          .arg(digitPlaces_)
                          .arg(shape));

    // The words before the first digit ("Page ") may be typed or left out.
    qsizetype firstPlace = 0;
    // Ends because fromText admits only patterns with at least one place.
    while (pattern_[firstPlace] != u'#' && pattern_[firstPlace] != u'<')
        ++firstPlace;
    const QString prefix = pattern_.left(firstPlace).trimmed();
    // A prefix such as "Page" may be typed in any case; it is dropped together with the blanks
    // after it.
    if (!prefix.isEmpty() && text.startsWith(prefix, Qt::CaseInsensitive))
        text = text.mid(prefix.size()).trimmed();
    // A minus sign before the first digit makes a negative number, which no pattern holds; it
    // must not pass for one of the pattern's own dashes.
    if (text.startsWith(u'-'))
        return refusal;

    QString digits;
    // Blanks are ignored, and letters are always refused. Any other mark is allowed only when the
    // pattern contains it, so "555 1234" and "555-1234" both give 5551234 for "###-####".
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
        else if (!c.isSpace() && (c.isLetterOrNumber() || !pattern_.contains(c)))
            return refusal;
    }
    // The digits typed must number from the required count to the number of places.
    if (digits.size() < requiredDigits_ || digits.size() > digitPlaces_)
        return refusal;
    // At most 18 digits get here, so toLongLong cannot overflow.
    return accepted(digits.isEmpty() ? 0 : digits.toLongLong());
}

} // namespace orvalis
