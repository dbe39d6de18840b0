#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <vector>

namespace orvalis {

// A report declared as data: its bands, and in each band the things it prints. Every measure is
// in thousandths of an inch, from the band's top left corner; the engine lays the bands out on
// pages and draws them on any paged device (see ReportRenderer).

// A font of a report item; what is left at its default comes from the report.
struct ReportFont {
    QString family;   // empty: the report's
    qreal points = 0; // 0: the report's
    bool bold = false;
    bool underline = false;
};

struct ReportItem {
    enum class Kind {
        Text,       // `text` as written
        Field,      // the value named `text` (a column of the row or a report variable) shown
                    // in `picture`, on one line
        Memo,       // the value named `text` as text wrapped to the item's width; the band grows
                    // to hold all of it
        Count,      // the number of details printed since the header of group `group` (this one
                    // included), shown in `picture`
        PageNumber, // the page's number in `picture`
        Box,        // a rectangle: framed in `color` (none when invalid) and filled with `fill`
        Line,       // from the top left to the bottom right corner of `at`
        Ellipse,    // an ellipse in `at`, framed in `color` and filled with `fill`
    };
    Kind kind = Kind::Text;
    QRectF at;
    QString text;
    QString picture;
    ReportFont font;
    QColor color; // text or frame colour; invalid: the report's text colour (for a frame: none)
    QColor fill;  // invalid: not filled
    Qt::Alignment align = Qt::AlignLeft;
    int group = 0; // Count: which group's header starts the count again
};

struct ReportBand {
    QString name; // the band's use label, as "?DETAIL"
    qreal height = 0;
    std::vector<ReportItem> items;
};

// A header that prints before the first detail and again whenever the value named `breakOn`
// differs from the previous row's; a break prints the headers of the groups inside it too.
struct ReportGroup {
    QString breakOn;
    ReportBand header;
};

struct ReportLayout {
    QString title; // the report's name, for the preview and the PDF's title
    QString family = QStringLiteral("Arial");
    qreal points = 10;
    QColor color = Qt::black;
    // The page: US letter, portrait, with its margins.
    qreal pageWidth = 8500;
    qreal pageHeight = 11000;
    qreal margin = 500;
    ReportBand pageHeader;
    std::vector<ReportGroup> groups; // outermost first
    ReportBand detail;
    ReportBand pageFooter;
};

// Shorthands for declaring items.
namespace report {
ReportItem text(qreal x, qreal y, qreal w, qreal h, const QString& words, ReportFont font = {},
                QColor color = {});
ReportItem field(qreal x, qreal y, qreal w, qreal h, const QString& name, const QString& picture,
                 ReportFont font = {}, Qt::Alignment align = Qt::AlignLeft);
ReportItem memo(qreal x, qreal y, qreal w, qreal h, const QString& name, ReportFont font = {});
ReportItem box(qreal x, qreal y, qreal w, qreal h, QColor frame, QColor fill = {});
ReportItem line(qreal x, qreal y, qreal w, qreal h, QColor color = Qt::black);
// The number of details since group `group`'s header, right-aligned.
ReportItem count(qreal x, qreal y, qreal w, qreal h, int group, const QString& picture);
// The page's number, right-aligned.
ReportItem pageNumber(qreal x, qreal y, qreal w, qreal h, const QString& picture);
ReportFont bold(qreal points = 0);
} // namespace report

} // namespace orvalis
