#pragma once

#include <QString>
#include <QStringList>

namespace orvalis::tools {

// Comma-separated values as RFC 4180 has them: fields separated by commas, records ended by
// CRLF, a field quoted when it holds a comma, a quote, a line break or blanks at either end,
// a quote inside a quoted field doubled.

// One record, CRLF included.
QString csvRecord(const QStringList& fields);

// Reads records one at a time from a whole text. Accepts LF as well as CRLF line ends and a last
// record without one.
class CsvReader {
public:
    explicit CsvReader(QString text) : text_(std::move(text)) {}

    // The next record into `fields`; false at the end of the text or on malformed input (then
    // error() says why). `line` receives the line number, from 1, on which the record begins.
    bool next(QStringList& fields, int& line);
    const QString& error() const { return error_; }

private:
    QString text_;
    qsizetype at_ = 0;
    int line_ = 1;
    QString error_;
};

} // namespace orvalis::tools
