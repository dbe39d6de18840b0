/*
 * Builds report items through small factory helpers and turns rows into pages of draw operations.
 * A ReportRenderer maps column names to positions. For each addRow it compares the break columns
 * with the previous row to decide which group headers to reprint. It then passes each band to
 * print, which measures it with size, ends and starts pages as space runs out, and records the
 * band's items as DrawOps through draw. Pages open at the first band printed on them and go to the
 * PageSink in endPage, and finish closes the last one. Once the sink refuses a page, failed_ makes
 * every later addRow and finish return false.
 */
#include "reporting/ReportRenderer.h"

#include "runtime/Picture.h"

#include <QFontMetricsF>

#include <cmath>

namespace orvalis {

namespace report {

// Sets only kind, rectangle, words, font and colour, leaving the rest at ReportItem's defaults;
// every other text-like factory starts from this item and overrides its kind.
ReportItem text(qreal x, qreal y, qreal w, qreal h, const QString& words, ReportFont font,
                QColor color) {
    ReportItem item;
    item.kind = ReportItem::Kind::Text;
    item.at = QRectF(x, y, w, h);
    item.text = words;
    item.font = font;
    item.color = color;
    return item;
}

// Here item.text holds the name of a column or variable that itemText looks up for each row, not
// the words to print.
ReportItem field(qreal x, qreal y, qreal w, qreal h, const QString& name, const QString& picture,
                 ReportFont font, Qt::Alignment align) {
    ReportItem item = text(x, y, w, h, name, font);
    item.kind = ReportItem::Kind::Field;
    item.picture = picture;
    item.align = align;
    return item;
}

ReportItem memo(qreal x, qreal y, qreal w, qreal h, const QString& name, ReportFont font) {
    ReportItem item = text(x, y, w, h, name, font);
    item.kind = ReportItem::Kind::Memo;
    return item;
}

ReportItem box(qreal x, qreal y, qreal w, qreal h, QColor frame, QColor fill) {
    ReportItem item;
    item.kind = ReportItem::Kind::Box;
    item.at = QRectF(x, y, w, h);
    item.color = frame;
    item.fill = fill;
    return item;
}

ReportItem line(qreal x, qreal y, qreal w, qreal h, QColor color) {
    ReportItem item = box(x, y, w, h, color);
    item.kind = ReportItem::Kind::Line;
    return item;
}

// group indexes both the layout's groups and counts_; itemText reads it with counts_.at, so a
// group number outside the layout throws std::out_of_range when the item is drawn.
ReportItem count(qreal x, qreal y, qreal w, qreal h, int group, const QString& picture) {
    ReportItem item = field(x, y, w, h, QString(), picture, {}, Qt::AlignRight);
    item.kind = ReportItem::Kind::Count;
    item.group = group;
    return item;
}

ReportItem pageNumber(qreal x, qreal y, qreal w, qreal h, const QString& picture) {
    ReportItem item = field(x, y, w, h, QString(), picture, {}, Qt::AlignRight);
    item.kind = ReportItem::Kind::PageNumber;
    return item;
}

ReportFont bold(qreal points) {
    return {.points = points, .bold = true};
}

} // namespace report

namespace {

// size measures memos with these same flags, so the height it reserves matches the wrapped text
// that draw asks for.
constexpr int kMemoFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// When Picture::fromText gives no picture, the value's own toString text is shown unformatted.
QString shown(const QString& picture, const QVariant& value) {
    const auto p = Picture::fromText(picture);
    if (!p)
        return value.toString();
    return p->format(value);
}

} // namespace

// counts_ starts at one zero per group. A group whose breakOn names no column gets -1 in
// breakColumns_, and addRow then never starts that group on a change. bodyBottom_ is the top edge
// of the page footer, and body bands must end above it. If two columns share a name, the later
// index wins in columnIndex_.
ReportRenderer::ReportRenderer(const ReportLayout& layout, QStringList columns, PageSink& sink)
    : layout_(layout), columns_(std::move(columns)), sink_(sink), counts_(layout.groups.size(), 0) {
    for (int i = 0; i < columns_.size(); ++i)
        columnIndex_.insert(columns_[i], i);
    for (const ReportGroup& group : layout_.groups)
        breakColumns_.push_back(columnIndex_.value(group.breakOn, -1));
    bodyBottom_ = layout_.pageHeight - layout_.margin - layout_.pageFooter.height;
}

void ReportRenderer::setVariable(const QString& name, const QVariant& value) {
    variables_.insert(name, value);
}

// A column wins over a variable of the same name. A column whose index is past the row's end falls
// back to the variables, and a name found in neither gives an invalid QVariant.
QVariant ReportRenderer::valueOf(const QString& name, const ReportRow& row) const {
    const int column = columnIndex_.value(name, -1);
    if (column >= 0 && std::size_t(column) < row.size())
        return row[std::size_t(column)];
    return variables_.value(name);
}

// Box, Ellipse and Line items reach the default case and give empty text; draw never calls this
// for them.
QString ReportRenderer::itemText(const ReportItem& item, const ReportRow& row) const {
    switch (item.kind) {
    case ReportItem::Kind::Text:
        return item.text;
    case ReportItem::Kind::Field:
        return shown(item.picture, valueOf(item.text, row));
    case ReportItem::Kind::Memo:
        return valueOf(item.text, row).toString();
    case ReportItem::Kind::Count:
        return shown(item.picture, qint64(counts_.at(std::size_t(item.group))));
    case ReportItem::Kind::PageNumber:
        return shown(item.picture, qint64(pageNumber_));
    default:
        return {};
    }
}

// An empty family or a size of zero or less falls back to the layout's. Example: 10 points gives
// 10 * 1000 / 72 = 138.9, rounded to 139 pixels.
QFont ReportRenderer::fontOf(const ReportFont& font) const {
    QFont f(font.family.isEmpty() ? layout_.family : font.family);
    const qreal points = font.points > 0 ? font.points : layout_.points;
    // Pixels are thousandths of an inch, a point 1/72 inch.
    f.setPixelSize(int(std::lround(points * 1000.0 / 72.0)));
    f.setBold(font.bold);
    f.setUnderline(font.underline);
    return f;
}

// Only memos can grow a band, and it grows by the largest single memo excess, not by their sum.
// Example: the 700-high description band's memo spans 370 to 640; if its text needs 500, growth is
// 230, growFrom is 640 and the band is 930 high. The 1e7 height keeps the measured text from being
// clipped.
ReportRenderer::Sized ReportRenderer::size(const ReportBand& band, const ReportRow& row) const {
    Sized sized{band.height, 0, band.height};
    for (const ReportItem& item : band.items) {
        if (item.kind != ReportItem::Kind::Memo)
            continue;
        const QString text = itemText(item, row);
        if (text.isEmpty())
            continue;
        const QFontMetricsF metrics(fontOf(item.font));
        const qreal needed =
            metrics.boundingRect(QRectF(0, 0, item.at.width(), 1e7), kMemoFlags, text).height();
        if (needed > item.at.height() && needed - item.at.height() > sized.growth) {
            sized.growth = needed - item.at.height();
            sized.growFrom = item.at.bottom();
        }
    }
    sized.height += sized.growth;
    return sized;
}

// Items whose top lies at or below growFrom shift down by the growth. Items that start above it
// and reach it stretch, which includes the growing memo itself, since its bottom equals growFrom.
// Items wholly above it stay put, such as the "Description:" label at 100 to 320.
void ReportRenderer::draw(const ReportBand& band, const ReportRow& row, qreal top,
                          const Sized& sized) {
    const qreal left = layout_.margin;
    for (const ReportItem& item : band.items) {
        QRectF at = item.at.translated(left, top);
        if (sized.growth > 0) {
            if (item.at.top() >= sized.growFrom)
                at.translate(0, sized.growth);
            else if (item.at.bottom() >= sized.growFrom)
                at.setHeight(at.height() + sized.growth); // a box or memo holding the growth
        }
        DrawOp op;
        op.at = at;
        switch (item.kind) {
        case ReportItem::Kind::Box:
            op.kind = DrawOp::Kind::Rect;
            op.pen = item.color;
            op.fill = item.fill;
            break;
        case ReportItem::Kind::Ellipse:
            op.kind = DrawOp::Kind::Ellipse;
            op.pen = item.color;
            op.fill = item.fill;
            break;
        case ReportItem::Kind::Line:
            op.kind = DrawOp::Kind::Line;
            op.pen = item.color.isValid() ? item.color : layout_.color;
            break;
        default:
            op.kind = DrawOp::Kind::Text;
            op.text = itemText(item, row);
            // A text item with nothing to show adds no op at all, so empty fields leave no trace
            // on the page.
            if (op.text.isEmpty())
                continue;
            op.font = fontOf(item.font);
            op.pen = item.color.isValid() ? item.color : layout_.color;
            // Non-memo text stays on one line and is not clipped, so words wider than their
            // rectangle still print in full past its edge.
            op.flags = item.kind == ReportItem::Kind::Memo
                           ? kMemoFlags
                           : int(item.align | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip);
            break;
        }
        page_.ops.push_back(std::move(op));
    }
}

// Always returns true. The body starts under the header's measured height, so a growing header
// pushes the body down. footerRow_ is set here so that a page holding only this row's bands still
// has a row for its footer.
bool ReportRenderer::startPage(const ReportRow& row) {
    page_ = {};
    pageOpen_ = true;
    bodyEmpty_ = true;
    ++pageNumber_;
    const Sized header = size(layout_.pageHeader, row);
    draw(layout_.pageHeader, row, layout_.margin, header);
    y_ = layout_.margin + header.height;
    footerRow_ = row;
    return true;
}

// The footer is drawn at bodyBottom_ with footerRow_, the last row printed on this page. With no
// page open it returns true and gives the sink nothing. A refusal sets failed_ for good.
bool ReportRenderer::endPage() {
    if (!pageOpen_)
        return true;
    const Sized footer = size(layout_.pageFooter, footerRow_);
    draw(layout_.pageFooter, footerRow_, bodyBottom_, footer);
    pageOpen_ = false;
    if (!sink_.takePage(std::move(page_)))
        failed_ = true;
    page_ = {};
    return !failed_;
}

// A page breaks only when its body already holds something, so a band taller than the whole body
// still prints on a fresh page instead of breaking again and again. Example: with bodyBottom_
// 10200, y_ 9500 and a band of 930, 10430 overflows, so the page ends and the band starts the next
// one.
bool ReportRenderer::print(const ReportBand& band, const ReportRow& row) {
    const Sized sized = size(band, row);
    if (pageOpen_ && !bodyEmpty_ && y_ + sized.height > bodyBottom_ && !endPage())
        return false;
    if (!pageOpen_)
        startPage(row);
    draw(band, row, y_, sized);
    y_ += sized.height;
    bodyEmpty_ = false;
    footerRow_ = row;
    return true;
}

// from ends as the index of the first group whose break value changed. That group and every later,
// inner group reprint their headers and reset their counts. The first row prints every header, and
// a row with equal break values prints none. row.at throws if a row is shorter than a break
// column.
bool ReportRenderer::addRow(const ReportRow& row) {
    if (failed_)
        return false;
    std::size_t from = layout_.groups.size();
    if (!previous_) {
        from = 0;
    } else {
        for (std::size_t g = 0; g < breakColumns_.size(); ++g) {
            const int column = breakColumns_[g];
            if (column < 0)
                continue;
            if (row.at(std::size_t(column)) != previous_->at(std::size_t(column))) {
                from = g;
                break;
            }
        }
    }
    for (std::size_t g = from; g < layout_.groups.size(); ++g) {
        counts_[g] = 0;
        if (!print(layout_.groups[g].header, row))
            return false;
    }
    // Counts grow after the headers have reset them, so the first detail after a header sees 1;
    // groups that printed no header keep counting on.
    for (int& count : counts_)
        ++count;
    if (!print(layout_.detail, row))
        return false;
    previous_ = row;
    ++rows_;
    return true;
}

// If no row was ever added, no page is open, endPage returns true and the sink receives no page.
bool ReportRenderer::finish() {
    if (failed_)
        return false;
    return endPage();
}

} // namespace orvalis
