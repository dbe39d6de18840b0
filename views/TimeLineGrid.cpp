/*
 * Shows a TimeLineModel as a fixed-size table. The view installs a header that draws a group band
 * above each column's own heading, and a delegate that paints every cell from the model's
 * colour-value roles. Column widths come from dialog units of the view's font and are set again
 * when a model is set or the font changes, so they follow the current font. Rows are two text
 * lines high, selection takes one whole row at a time, and nothing can be edited.
 */
#include "views/TimeLineGrid.h"

#include "components/DialogUnits.h"
#include "runtime/window/WindowEngine.h"
#include "views/TimeLineModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace orvalis {

namespace {

// Day columns are 10 dialog units wide; the 19th is 12. The title column takes 103.
constexpr int kTitleWidth = 103;
// Width in dialog units of day column n (1 to 31): 30 columns of 10 plus the 19th at 12 make 312
// units for the days beside the title's 103.
int dayWidth(int n) {
    return n == 19 ? 12 : 10;
}

// A value that colorFromValue does not turn into a valid colour gives the fallback instead, so a
// cell without a colour of its own takes the palette's.
QColor colourOr(qint32 value, const QColor& fallback) {
    const QColor c = colorFromValue(value);
    return c.isValid() ? c : fallback;
}

// Paints a cell from the model's colour values: the first line in the cell's colours (the
// selected ones on the selected row), the second in the list's background, and a focus frame
// round the current cell, since the selected colours may equal the normal ones.
class CellPainter : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The whole cell is filled with the list background first, then only its upper half with the
    // cell's own background, so the lower half stays as the gap between rows. The text is elided
    // to fit that first line.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Selected rows read the model's Selected roles and other rows the Normal roles; the
        // standard background and foreground roles are not consulted here.
        const bool selected = option.state & QStyle::State_Selected;
        const QColor listBack = option.palette.color(QPalette::Base);
        const QColor back = colourOr(index
                                         .data(selected ? TimeLineModel::SelectedBackgroundRole
                                                        : TimeLineModel::NormalBackgroundRole)
                                         .toInt(),
                                     listBack);
        const QColor ink = colourOr(index
                                        .data(selected ? TimeLineModel::SelectedForegroundRole
                                                       : TimeLineModel::NormalForegroundRole)
                                        .toInt(),
                                    option.palette.color(QPalette::Text));
        const QRect r = option.rect;
        QRect firstLine = r;
        firstLine.setHeight(r.height() / 2);

        p->save();
        p->fillRect(r, listBack);
        p->fillRect(firstLine, back);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            // The title column and the last day column (31) are the left-aligned ones, so only
            // they get a two-unit indent; centred day letters need none.
            const int indent = index.column() == TimeLineModel::TitleColumn
                                   ? dialogUnitsX(option.widget, 2)
                                   : (index.column() == 31 ? dialogUnitsX(option.widget, 2) : 0);
            const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            p->setPen(ink);
            p->setFont(option.font);
            const QRect textRect = firstLine.adjusted(indent, 0, 0, 0);
            // A cell whose alignment role gives nothing is drawn left-aligned and vertically
            // centred.
            p->drawText(textRect, int(align ? align : Qt::AlignLeft | Qt::AlignVCenter),
                        option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
        }
        // The frame is drawn one pixel inside the right and bottom edges so that it stays within
        // the cell's rectangle.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(option.widget);
            focus.rect = r.adjusted(0, 0, -1, -1);
            focus.backgroundColor = listBack;
            option.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p,
                                                  option.widget);
        }
        p->restore();
    }
};

// The heading in two lines: the group headings across their columns above, each column's own
// heading below.
class TwoLineHeader : public QHeaderView {
public:
    // Clicking a heading does nothing, and the current column's heading is not highlighted.
    explicit TwoLineHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setSectionsClickable(false);
        setHighlightSections(false);
    }

    // Room for two lines of heading text, each with 6 pixels of padding.
    QSize sizeHint() const override {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(2 * (fontMetrics().height() + 6));
        return s;
    }

protected:
    // Each column's own heading goes in the lower half only; paintEvent fills the upper half with
    // the group bands.
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override {
        QRect lower = rect;
        lower.setTop(rect.top() + rect.height() / 2);
        QHeaderView::paintSection(p, lower, logicalIndex);
    }

    // After the standard sections, the upper half is painted over with one band for the title
    // column and one spanning all 31 day columns. Each band is drawn as a single header section
    // from the left edge of its first column to the right edge of its last, and takes its text
    // from the first column's GroupHeadingRole.
    void paintEvent(QPaintEvent* event) override {
        QHeaderView::paintEvent(event);
        if (!model())
            return;
        QPainter p(viewport());
        const int half = viewport()->height() / 2;
        const auto band = [&](int first, int last) {
            const int left = sectionViewportPosition(first);
            const int right = sectionViewportPosition(last) + sectionSize(last);
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = QRect(left, 0, right - left, half);
            option.section = first;
            option.position = QStyleOptionHeader::OnlyOneSection;
            option.text = model()
                              ->headerData(first, Qt::Horizontal, TimeLineModel::GroupHeadingRole)
                              .toString();
            option.textAlignment = first == TimeLineModel::TitleColumn
                                       ? Qt::AlignLeft | Qt::AlignVCenter
                                       : Qt::AlignCenter;
            style()->drawControl(QStyle::CE_Header, &option, &p, this);
        };
        band(TimeLineModel::TitleColumn, TimeLineModel::TitleColumn);
        // The day band spans columns 1 to 31, so it is drawn only when the header has all 32
        // sections.
        if (count() > TimeLineDays)
            band(1, TimeLineDays);
    }
};

} // namespace

TimeLineGrid::TimeLineGrid(QWidget* parent) : QTableView(parent) {
    // The header and the delegate are parented to the grid and go with it.
    setHorizontalHeader(new TwoLineHeader(this));
    setItemDelegate(new CellPainter(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the grid for the window's next control instead of moving from cell to cell.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    // No model is set yet, so this only fixes the row height.
    applySizes();
}

// Columns exist only once a model is set, so their widths are applied again here.
void TimeLineGrid::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    applySizes();
}

void TimeLineGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applySizes();
}

// Called from the constructor, from setModel and on a font change; each call recomputes every size
// from the current font metrics.
void TimeLineGrid::applySizes() {
    // Two lines to a row.
    verticalHeader()->setDefaultSectionSize(2 * fontMetrics().height() + 2);
    if (!model())
        return;
    QHeaderView* header = horizontalHeader();
    header->resizeSection(TimeLineModel::TitleColumn, dialogUnitsX(this, kTitleWidth));
    // The loop stops at the header's count, so a model with fewer columns has only the columns it
    // has sized.
    for (int n = 1; n <= TimeLineDays && n < header->count(); ++n)
        header->resizeSection(n, dialogUnitsX(this, dayWidth(n)));
}

} // namespace orvalis
