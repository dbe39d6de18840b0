#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace orvalis::tools {

// Comma-separated values as RFC 4180 has them: fields separated by commas, records ended by
// CRLF, a field quoted when it holds a comma, a quote, a line break or blanks at either end,
// a quote inside a quoted field doubled.

// One record, CRLF included.
QString csvRecord(const QStringList& fields);
// One field appended to a record being written, quoted where it must be (the comma before it and
// the CRLF after the last are the caller's).
void appendCsvField(QString& record, QStringView field);

// Reads records one at a time from a device, a buffer at a time, so that a file of any size
// costs the same memory. Fields come as the bytes they hold (the caller decides what text they
// are). Accepts LF as well as CRLF line ends, a last record without one, and skips a UTF-8
// byte-order mark at the start. A record longer than kMaxRecordBytes, or input beyond
// kMaxFileBytes, stops the reading with an error.
class CsvReader {
public:
    static constexpr qsizetype kMaxRecordBytes = qsizetype(64) * 1024;
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30;

    explicit CsvReader(QIODevice& in) : in_(in) {}

    // The next record into `fields`; false at the end of the input or on malformed input (then
    // error() says why). `line` receives the line number, from 1, on which the record begins.
    bool next(QList<QByteArray>& fields, int& line);
    const QString& error() const { return error_; }

private:
    // The next byte, or -1 at the end of the input (or when reading failed: error_ says why).
    int get();
    int peek();

    QIODevice& in_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    qint64 consumed_ = 0;
    bool started_ = false;
    int line_ = 1;
    QString error_;
};

} // namespace orvalis::tools
