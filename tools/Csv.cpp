#include "tools/Csv.h"

namespace orvalis::tools {

namespace {

bool needsQuotes(const QString& field) {
    if (field.isEmpty())
        return false;
    if (field.front() == u' ' || field.back() == u' ')
        return true;
    for (QChar c : field)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

} // namespace

QString csvRecord(const QStringList& fields) {
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u',';
        const QString& field = fields[i];
        if (needsQuotes(field)) {
            out += u'"';
            out += QString(field).replace(u'"', QStringLiteral("\"\""));
            out += u'"';
        } else {
            out += field;
        }
    }
    out += QStringLiteral("\r\n");
    return out;
}

bool CsvReader::next(QStringList& fields, int& line) {
    fields.clear();
    if (at_ >= text_.size() || !error_.isEmpty())
        return false;
    line = line_;
    QString field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the current field was quoted (only a separator may follow)
    for (;;) {
        if (at_ >= text_.size()) {
            if (quoted) {
                error_ = QStringLiteral("line %1: a quoted field is not closed").arg(line);
                return false;
            }
            fields.append(field);
            return true;
        }
        const QChar c = text_[at_++];
        if (quoted) {
            if (c == u'"') {
                if (at_ < text_.size() && text_[at_] == u'"') {
                    field += u'"';
                    ++at_;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                if (c == u'\n')
                    ++line_;
                field += c;
            }
            continue;
        }
        if (c == u',') {
            fields.append(field);
            field.clear();
            wasQuoted = false;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && at_ < text_.size() && text_[at_] == u'\n')
                ++at_;
            ++line_;
            fields.append(field);
            return true;
        } else if (wasQuoted) {
            error_ = QStringLiteral("line %1: text after the closing quote of a field").arg(line_);
            return false;
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else {
            field += c;
        }
    }
}

} // namespace orvalis::tools
