/*
 * Writes CSV records by quoting a field only where it must, and reads them a byte at a time
 * through peek and get, which refill a 64 KiB buffer, skip a leading UTF-8 byte-order mark and
 * stop at the file size limit. next walks the bytes with two flags, quoted and wasQuoted. Once
 * error_ is set, every later call returns false.
 */
#include "tools/Csv.h"

#include <QIODevice>

namespace orvalis::tools {

namespace {

bool needsQuotes(QStringView field) {
    if (field.isEmpty())
        return false;
    if (field.front() == u' ' || field.back() == u' ')
        return true;
    // At the start of a file a zero-width no-break space reads as the file's byte order mark and
    // is dropped; quoted, the field keeps it.
    if (field.front() == QChar(0xFEFF))
        return true;
    for (QChar c : field)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

constexpr qint64 kChunk = qint64{64} * 1024;

} // namespace

// A field a"b is written as "a""b"; an empty field is written as nothing.
void appendCsvField(QString& record, QStringView field) {
    if (!needsQuotes(field)) {
        record += field;
        return;
    }
    record += u'"';
    for (QChar c : field) {
        if (c == u'"')
            record += u'"';
        record += c;
    }
    record += u'"';
}

// The fields a and b,c give a,"b,c" followed by CRLF; an empty list gives only CRLF.
QString csvRecord(const QStringList& fields) {
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u',';
        appendCsvField(out, fields[i]);
    }
    out += QStringLiteral("\r\n");
    return out;
}

int CsvReader::peek() {
    if (at_ >= buffer_.size()) {
        if (!error_.isEmpty())
            return -1;
        // consumed_ counts only buffers already used up, so the limit is checked before the next
        // chunk is read.
        consumed_ += buffer_.size();
        if (consumed_ >= kMaxFileBytes) {
            // Input that ends exactly at the limit is accepted; only bytes beyond it are an error.
            if (!in_.atEnd())
                error_ = QStringLiteral("the file is larger than %1 bytes").arg(kMaxFileBytes);
            buffer_.clear();
            at_ = 0;
            return -1;
        }
        buffer_ = in_.read(kChunk);
        at_ = 0;
        if (buffer_.isEmpty())
            return -1;
        if (!started_) {
            started_ = true;
            // A first chunk holding only the mark leaves at_ at the buffer's end, so peek calls
            // itself to read the next chunk; started_ keeps the mark from being skipped again.
            if (buffer_.startsWith("\xEF\xBB\xBF"))
                at_ = 3;
            if (at_ >= buffer_.size())
                return peek();
        }
    }
    return quint8(buffer_[at_]);
}

int CsvReader::get() {
    const int c = peek();
    if (c >= 0)
        ++at_;
    return c;
}

bool CsvReader::next(QList<QByteArray>& fields, int& line) {
    fields.clear();
    // A line break ending the last record therefore yields no extra empty record, because the next
    // call meets the end of input here.
    if (!error_.isEmpty() || peek() < 0)
        return false;
    line = line_;
    QByteArray field;
    qsizetype recordBytes = 0;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the current field was quoted (only a separator may follow)
    for (;;) {
        const int c = get();
        if (!error_.isEmpty())
            return false;
        // The end of input also ends a last record that has no line break; only an unclosed quote
        // makes it an error.
        if (c < 0) {
            if (quoted) {
                error_ = QStringLiteral("line %1: a quoted field is not closed").arg(line);
                return false;
            }
            fields.append(field);
            return true;
        }
        // Every byte fetched by this get counts, quotes, commas and the ending CR or LF included.
        if (++recordBytes > kMaxRecordBytes) {
            error_ = QStringLiteral("line %1: a record longer than %2 bytes")
                         .arg(line)
                         .arg(kMaxRecordBytes);
            return false;
        }
        if (quoted) {
            if (c == '"') {
                // Inside quotes, a doubled quote is one literal quote, and a single quote closes
                // the field.
                if (peek() == '"') {
                    field += '"';
                    get();
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                // A line break inside quotes stays in the field but still advances line_, so later
                // records report the line they really start on.
                if (c == '\n')
                    ++line_;
                field += char(c);
            }
            continue;
        }
        if (c == ',') {
            fields.append(field);
            field.clear();
            wasQuoted = false;
        } else if (c == '\r' || c == '\n') {
            // CR, LF and CRLF each end one record.
            if (c == '\r' && peek() == '\n')
                get();
            ++line_;
            fields.append(field);
            return true;
        } else if (wasQuoted) {
            error_ = QStringLiteral("line %1: text after the closing quote of a field").arg(line_);
            return false;
        } else if (c == '"' && field.isEmpty()) {
            quoted = true;
        } else {
            field += char(c);
        }
    }
}

} // namespace orvalis::tools
