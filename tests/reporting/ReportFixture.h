#pragma once

#include "data/TableObject.h"
#include "reporting/ReportReading.h"
#include "support/RegisterRows.h"
#include "support/TemporaryRegister.h"

#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace orvalis::test {

// A register of its own with rows stored straight into it (the reports open the tables they read
// themselves), and reports rendered to PDF and read back as text, page by page.
struct ReportFixture : TemporaryRegister {
    ReportFixture() : TemporaryRegister({.openTables = false}) {}

    static void project(qint32 id, const QString& title, qint32 leader = 0, qint32 start = 0,
                        const QString& description = {}) {
        addRow(TableId::Project, {qint64(id), title, qint64(leader), qint64(start), qint64(start),
                                  "Open", description});
    }
    static void task(qint32 id, qint32 project, const QString& title, qint16 level = 1,
                     qint32 start = 0, const QString& description = {}) {
        addRow(TableId::Tasks, {qint64(id), qint64(project), title, qint64(level), qint64(start),
                                qint64(3), qint64(start), "Open", description});
    }
    static void employee(qint32 id, const QString& first, const QString& last,
                         const QString& job = QStringLiteral("Engineer")) {
        addRow(TableId::Employee, {qint64(id), qint64(0), first, "", last, "", "", "", "", "", "",
                                   qint64(0), qint64(0), job});
    }
    static void assign(qint32 employee, qint32 task) {
        addRow(TableId::Assigned, {qint64(employee), qint64(task)});
    }

    // The report's pages as text (pdftotext's layout), or an empty list when it printed none.
    QStringList pages(ReportReading& reading) {
        if (!reading.open())
            qFatal("report tables not opened");
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        int count = 0;
        {
            QPdfWriter writer(file);
            DevicePages device(writer, reading.layout().pageWidth, reading.layout().pageHeight);
            count = renderAll(reading, device);
            device.end();
        }
        if (count <= 0)
            return {};
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QStringLiteral("-layout"), file, QStringLiteral("-")});
        if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
            qFatal("pdftotext failed");
        QStringList out =
            QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f', Qt::KeepEmptyParts);
        if (!out.isEmpty() && out.last().trimmed().isEmpty())
            out.removeLast();
        if (out.size() != count)
            qFatal("pdftotext found %d pages of %d", int(out.size()), count);
        return out;
    }
};

// The lines of some text with their blanks squeezed, empty ones left out.
inline QStringList linesOf(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString squeezed = line.simplified();
        if (!squeezed.isEmpty())
            lines << squeezed;
    }
    return lines;
}

// How often `word` occurs in the text.
inline int occurrences(const QString& text, const QString& word) {
    return int(text.count(word));
}

} // namespace orvalis::test
