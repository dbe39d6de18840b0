// Feeds arbitrary bytes to the CSV reader of orvalis-admin import: it must end, within its
// limits, without a crash or undefined behaviour, and every record it gives must be written back
// by csvRecord into text that reads again as the same fields.
#include "tools/Csv.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    orvalis::tools::CsvReader reader(in);
    QList<QByteArray> fields;
    int line = 0;
    int previous = 0;
    while (reader.next(fields, line)) {
        if (line < previous || fields.isEmpty())
            std::abort();
        previous = line;
        QStringList texts;
        for (const QByteArray& field : fields) {
            if (field.size() > orvalis::tools::CsvReader::kMaxRecordBytes)
                std::abort();
            texts << QString::fromUtf8(field);
        }
        // Written and read again, a record keeps its fields byte for byte (quoting may make it
        // too long to read again).
        QByteArray again = orvalis::tools::csvRecord(texts).toUtf8();
        if (again.size() > orvalis::tools::CsvReader::kMaxRecordBytes)
            continue;
        QBuffer copy(&again);
        copy.open(QIODevice::ReadOnly);
        orvalis::tools::CsvReader check(copy);
        QList<QByteArray> back;
        int backLine = 0;
        if (!check.next(back, backLine) || back.size() != texts.size())
            std::abort();
        for (qsizetype i = 0; i < back.size(); ++i) {
            if (back[i] != texts[i].toUtf8()) {
                fprintf(stderr, "field %d read back as [%s], written as [%s]\n", int(i),
                        back[i].toHex().constData(), texts[i].toUtf8().toHex().constData());
                std::abort();
            }
        }
    }
    return 0;
}
