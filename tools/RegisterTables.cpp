/*
 * Maps the table and field names given on the command line to the register's definitions, and
 * converts field values to and from the command line's text: decimal numbers, and day numbers
 * written as YYYY-MM-DD. fieldValue reads back what fieldText writes and checks it against the
 * field's type, length and range. forEachRecord walks a table in stored order through its table
 * object, and reportedRead reports a damaged key before returning the read's status.
 */
#include "tools/RegisterTables.h"

#include "data/ErrorReporter.h"
#include "data/TableObject.h"
#include "runtime/DayNumber.h"

#include <limits>

namespace orvalis::tools {

namespace {

struct Range {
    qint64 low;
    qint64 high;
};

// The limits of each field type: Short is 16-bit, a Decimal of 3 digits holds -999 to 999, and
// every other type is 32-bit.
Range rangeOf(const store::FieldDef& field) {
    switch (field.type) {
    case store::FieldType::Short:
        return {std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
    case store::FieldType::Decimal: {
        qint64 high = 1;
        for (int i = 0; i < field.decimalDigits(); ++i)
            high *= 10;
        return {-(high - 1), high - 1};
    }
    default:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    }
}

} // namespace

std::optional<TableId> tableByLabel(const QString& label) {
    // The first label in kFileTables that matches wins, so "tasks" and "TASKS" name the same
    // table.
    for (TableId id : kFileTables)
        if (tableDef(id).label.compare(label, Qt::CaseInsensitive) == 0)
            return id;
    return std::nullopt;
}

QStringList tableLabels() {
    QStringList out;
    for (TableId id : kFileTables)
        out << tableDef(id).label;
    return out;
}

int fieldByName(TableId table, const QString& name) {
    const store::TableDef& def = tableDef(table);
    QString bare = name;
    // The prefix is stripped only together with its colon, so "pro:title" becomes "title" while
    // "protitle" is looked up whole.
    const QString prefix = def.prefix + u':';
    if (bare.startsWith(prefix, Qt::CaseInsensitive))
        bare = bare.mid(prefix.size());
    for (std::size_t i = 0; i < def.fields.size(); ++i)
        if (def.fields[i].name.compare(bare, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool isDateField(const store::FieldDef& field) {
    return field.type == store::FieldType::Long && field.name.contains(QLatin1String("DATE"));
}

QString fieldText(const store::FieldDef& field, const store::Value& value) {
    if (field.isText())
        return store::toText(value);
    const qint64 n = store::toInteger(value);
    if (isDateField(field)) {
        if (n == NoDate)
            return QString();
        // For years 0 to 9999, put fills the digits from the right and pads with zeros, so year 5
        // is written 0005.
        if (const auto ymd = dateOf(qint32(n)); ymd && ymd->year >= 0 && ymd->year <= 9999) {
            // Digit by digit: an export writes a few dates for every record.
            QString text(10, u'-');
            auto put = [&](qsizetype at, int value, int digits) {
                for (qsizetype i = at + digits - 1; i >= at; --i, value /= 10)
                    text[i] = QChar(u'0' + value % 10);
            };
            put(0, ymd->year, 4);
            put(5, ymd->month, 2);
            put(8, ymd->day, 2);
            return text;
        }
        // Other years go through arg with zero padding; a number dateOf does not accept falls
        // through to the plain number.
        if (const auto ymd = dateOf(qint32(n)))
            return QStringLiteral("%1-%2-%3")
                .arg(ymd->year, 4, 10, QChar(u'0'))
                .arg(ymd->month, 2, 10, QChar(u'0'))
                .arg(ymd->day, 2, 10, QChar(u'0'));
    }
    return QString::number(n);
}

FieldValue fieldValue(const store::FieldDef& field, const QString& text) {
    if (field.isText()) {
        // A text is kept as it is, blanks included; only its length in characters is checked.
        if (text.size() > field.size)
            return {
                {},
                QStringLiteral("%1 is longer than %2 characters").arg(field.name).arg(field.size)};
        return {text, {}};
    }
    const QString trimmed = text.trimmed();
    // An empty or all-blank text is 0 for numbers and dates alike.
    if (trimmed.isEmpty())
        return {qint64(0), {}};
    // Only the exact YYYY-MM-DD shape is read as a date, and a day that dayNumber does not accept
    // is refused.
    if (isDateField(field) && trimmed.size() == 10 && trimmed[4] == u'-' && trimmed[7] == u'-') {
        bool y = false, m = false, d = false;
        const int year = trimmed.left(4).toInt(&y);
        const int month = trimmed.mid(5, 2).toInt(&m);
        const int day = trimmed.mid(8, 2).toInt(&d);
        const auto number = y && m && d ? dayNumber(year, month, day) : std::nullopt;
        if (!number)
            return {{}, QStringLiteral("%1 is not a date: \"%2\"").arg(field.name, trimmed)};
        return {qint64(*number), {}};
    }
    // A date is written as a date: a bare number is no day of the calendar.
    if (isDateField(field))
        return {{}, QStringLiteral("%1 is not a date: \"%2\"").arg(field.name, trimmed)};
    bool ok = false;
    const qint64 n = trimmed.toLongLong(&ok);
    // Numbers, codes and levels of the register are never negative.
    const Range range = {0, rangeOf(field).high};
    // A text that toLongLong cannot read, such as 12a or one beyond 64 bits, is refused before the
    // range is checked.
    if (!ok)
        return {{},
                QStringLiteral("%1 is not a %2: \"%3\"")
                    .arg(field.name,
                         isDateField(field) ? QStringLiteral("date") : QStringLiteral("number"),
                         trimmed)};
    if (n < range.low || n > range.high)
        return {{},
                QStringLiteral("%1 is out of range (%2 to %3): %4")
                    .arg(field.name)
                    .arg(range.low)
                    .arg(range.high)
                    .arg(n)};
    return {n, {}};
}

store::Status forEachRecord(Context& ctx, TableId table, const std::function<bool()>& visit) {
    TableObject& t = tableObject(table);
    // Stored order makes next visit stored positions rather than walk a key, so records that no
    // key holds are visited too.
    t.setStoredOrder(ctx);
    for (;;) {
        const store::Status read = t.next(ctx);
        // EndOfFile is the normal end and becomes success, as does a false from visit.
        if (read.is(store::ErrorKind::EndOfFile))
            return {};
        if (!read)
            return read;
        if (!visit())
            return {};
    }
}

store::Status reportedRead(TableId table, store::Status read) {
    // Only a damaged key is reported here; any other failure is passed back without a report.
    if (read.is(store::ErrorKind::KeyDamaged))
        ErrorReporter::instance().report(RecordMessage::InvalidKey,
                                         {.file = tableDef(table).messageName});
    return read;
}

} // namespace orvalis::tools
