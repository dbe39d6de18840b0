#pragma once

#include "reporting/ReportLayout.h"
#include "reporting/ReportPage.h"

#include <QFont>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace orvalis {

// One row of a report's reading: values in the order of its columns (numbers as qint64, texts as
// QString).
using ReportRow = std::vector<QVariant>;

// Lays out the rows of a report on pages by its layout, and hands each finished page to a sink.
// For every row it prints the headers of the groups whose break value changed (and of every
// group inside them), then the detail. A band never splits across pages: one that does not fit
// in what is left of the page starts the next page. Each page has the page header at its top
// and the page footer at its bottom, showing the values of the row being printed. No row, no
// page. Needs a QGuiApplication (fonts).
class ReportRenderer {
public:
    ReportRenderer(const ReportLayout& layout, QStringList columns, PageSink& sink);

    // A value the bands may show besides the row's columns (today's date, the range printed).
    void setVariable(const QString& name, const QVariant& value);

    // Prints one row; false when the sink refused a page (the report cannot go on).
    bool addRow(const ReportRow& row);
    // Finishes the last page; false when the sink refused it.
    bool finish();

    int pages() const { return pageNumber_; }
    int rows() const { return rows_; }

private:
    struct Sized {
        qreal height = 0;
        qreal growth = 0;   // what its memos added to its declared height
        qreal growFrom = 0; // items at or below this line move down by the growth
    };
    QVariant valueOf(const QString& name, const ReportRow& row) const;
    QString itemText(const ReportItem& item, const ReportRow& row) const;
    QFont fontOf(const ReportFont& font) const;
    Sized size(const ReportBand& band, const ReportRow& row) const;
    void draw(const ReportBand& band, const ReportRow& row, qreal top, const Sized& sized);
    bool print(const ReportBand& band, const ReportRow& row);
    bool startPage(const ReportRow& row);
    bool endPage();

    const ReportLayout& layout_;
    QStringList columns_;
    QHash<QString, int> columnIndex_;
    QHash<QString, QVariant> variables_;
    PageSink& sink_;
    std::vector<int> breakColumns_;
    std::optional<ReportRow> previous_;
    std::vector<int> counts_; // details since each group's header
    ReportPage page_;
    ReportRow footerRow_;
    bool pageOpen_ = false;
    bool bodyEmpty_ = true;
    qreal y_ = 0;
    qreal bodyBottom_ = 0;
    int pageNumber_ = 0;
    int rows_ = 0;
    bool failed_ = false;
};

} // namespace orvalis
