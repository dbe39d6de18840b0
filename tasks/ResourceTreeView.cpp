/*
 * Draws the flat rows of a ResourceTree as a tree and turns the user's input on them into
 * requests. For each row, TreeRowDelegate reads its TreeRow and paints dotted lines for each
 * depth, the box from boxRect, then the icon and text in the row's colours. To find out whether a
 * line goes on below a row, it scans the rows that follow. Clicks, keys, double-clicks and
 * employee drops become signals for other code to act on. The view changes the tree itself only
 * through fetchBefore, when the user reaches the top of the list. setTree must be called before
 * use.
 */
#include "tasks/ResourceTreeView.h"

#include "runtime/window/WindowEngine.h"
#include "tasks/ResourceList.h"
#include "tasks/ResourceTree.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace orvalis {

namespace {

// The left gap before the first depth column; paint, sizeHint and boxRect all add it, so the box
// lands on its tree line.
constexpr int kMargin = 4;
// How far down the list a tree line looks for the next sibling of a node; a line is drawn on
// when none is found that near (the rows beyond may not be read yet).
constexpr int kSiblingScan = 400;

// The width of one depth column scales with the font: a font height of 14 gives 18 px per depth.
int indentOf(const QWidget* w) {
    return w->fontMetrics().height() + 4;
}

// Whether a row of `depth` follows row `r` before any shallower row: the line of that depth goes
// on below `r`.
bool continuesBelow(const ResourceTree& tree, int r, int depth) {
    // The scan is capped at kSiblingScan rows, so painting one row costs at most 400 reads of the
    // list.
    const int end = std::min(tree.count(), r + 1 + kSiblingScan);
    for (int i = r + 1; i < end; ++i) {
        const int d = tree.row(i).depth();
        if (d < depth)
            return false;
        if (d == depth)
            return true;
    }
    // When the scan ran out, the line is drawn on if rows lie beyond the window. At depth 1 it is
    // also drawn on while more projects can still be fetched, so the last project read keeps its
    // line going down.
    return end < tree.count() || (depth == 1 && tree.canFetchMore({}));
}

class TreeRowDelegate : public QStyledItemDelegate {
public:
    explicit TreeRowDelegate(ResourceTreeView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const ResourceTree* tree = view_->tree();
        if (!tree || index.row() >= tree->count())
            return;
        const int r = index.row();
        const TreeRow& row = tree->row(r);
        const int depth = row.depth();
        const int indent = indentOf(view_);
        const QRect rect = option.rect;
        const int mid = rect.center().y();
        const bool selected = option.state & QStyle::State_Selected;
        p->save();

        // Tree lines: one column per depth, dotted as the platform draws them.
        QPen line(option.palette.color(QPalette::Mid), 1, Qt::DotLine);
        p->setPen(line);
        // The loop starts at depth 1, because the root has no line. With an indent of 18, depth
        // 2's column is at left+4+18+9, which is the same x that boxRect uses.
        for (int d = 1; d <= depth; ++d) {
            const int x = rect.left() + kMargin + (d - 1) * indent + indent / 2;
            const bool more = continuesBelow(*tree, r, d);
            // An ancestor's column is drawn as a full vertical line, and only if that depth
            // continues below this row.
            if (d < depth) {
                if (more)
                    p->drawLine(x, rect.top(), x, rect.bottom());
                continue;
            }
            // The row's own column forms an elbow: it stops at the middle for the last sibling,
            // then runs half an indent towards the icon.
            p->drawLine(x, rect.top(), x, more ? rect.bottom() : mid);
            p->drawLine(x, mid, x + indent / 2, mid);
        }

        // The expand box, on the row's own line.
        const QRect box =
            view_->boxRect(r).translated(0, rect.top() - view_->visualRect(index).top());
        if (!box.isEmpty()) {
            p->setPen(option.palette.color(QPalette::Dark));
            p->setBrush(option.palette.color(QPalette::Base));
            p->drawRect(box.adjusted(0, 0, -1, -1));
            p->setPen(option.palette.color(QPalette::Text));
            const QPoint c = box.center();
            // For the 9-px box the arm is 9/2-2 = 2, so the minus stroke spans 5 px. The vertical
            // stroke that makes a plus is added only for a collapsed row.
            const int arm = box.width() / 2 - 2;
            p->drawLine(c.x() - arm, c.y(), c.x() + arm, c.y());
            if (row.level < 0)
                p->drawLine(c.x(), c.y() - arm, c.x(), c.y() + arm);
        }

        // Icon and text in the row's colours.
        const int iconSize = std::min(rect.height() - 2, 16);
        // depth*indent puts the icon just past the end of the own column's horizontal stroke:
        // left+4+(d-1)*indent+indent.
        const int iconX = rect.left() + kMargin + depth * indent;
        const QRect iconRect(iconX, rect.top() + (rect.height() - iconSize) / 2, iconSize,
                             iconSize);
        ResourceTree::icon(row.icon).paint(p, iconRect);
        const QString text = row.display;
        // The text rect is only as wide as the text plus 6, so the background and the selection
        // frame cover the text alone, not the whole row.
        QRect textRect(iconRect.right() + 4, rect.top(),
                       option.fontMetrics.horizontalAdvance(text) + 6, rect.height());
        // A negative stored colour means the control's own colour, so the palette colour is used
        // instead.
        const auto colour = [](qint32 value, const QColor& otherwise) {
            return value < 0 ? otherwise : colorFromValue(value);
        };
        QColor fg, bg;
        if (selected) {
            fg = colour(row.selectedForeground, option.palette.color(QPalette::HighlightedText));
            bg = colour(row.selectedBackground, option.palette.color(QPalette::Highlight));
        } else {
            fg = colour(row.normalForeground, option.palette.color(QPalette::Text));
            // For an unselected row, the default background is an invalid QColor, so nothing is
            // filled and the view's base shows through.
            bg = colour(row.normalBackground, QColor());
        }
        // The row a drag hovers is highlighted, and this overrides the row's own background.
        if (r == view_->dropRow())
            bg = option.palette.color(QPalette::Highlight).lighter(160);
        if (bg.isValid())
            p->fillRect(textRect, bg);
        if (selected) {
            // A row whose own colours leave the selection hard to see keeps a frame round it.
            p->setPen(QPen(option.palette.color(QPalette::Highlight), 1,
                           view_->hasFocus() ? Qt::SolidLine : Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(textRect.adjusted(0, 0, -1, -1));
        }
        p->setPen(fg);
        p->drawText(textRect.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ResourceTree* tree = view_->tree();
        // The width grows with depth, so the horizontal scroll bar can reach indented text. The
        // height is at least 18.
        const int depth = tree && index.row() < tree->count() ? tree->row(index.row()).depth() : 0;
        const QString text = index.data().toString();
        return {kMargin + (depth + 1) * indentOf(view_) + 8 +
                    option.fontMetrics.horizontalAdvance(text) + 8,
                std::max(18, option.fontMetrics.height() + 4)};
    }

private:
    ResourceTreeView* view_;
};

} // namespace

ResourceTreeView::ResourceTreeView(QWidget* parent) : QListView(parent) {
    setItemDelegate(new TreeRowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The view never starts drags; it only takes drops, which the drag overrides below handle.
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false); // the hovered row is highlighted instead
}

void ResourceTreeView::setTree(ResourceTree* tree) {
    tree_ = tree;
    setModel(tree);
    // Every scroll movement checks whether the top has been reached.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ResourceTreeView::fillAbove);
}

void ResourceTreeView::fillAbove() {
    QScrollBar* bar = verticalScrollBar();
    // A fetch happens only at the very top, and only while canFetchBefore holds; a failed read
    // also makes that false.
    if (!tree_ || bar->value() != bar->minimum() || !tree_->canFetchBefore())
        return;
    // The rows seen under the root keep their place on the screen.
    const int inserted = tree_->fetchBefore();
    // New rows go in between the root and the former first project. With 64 inserted, row 64 is
    // put at the top, so the former project sits just below it and the bar leaves its minimum,
    // which stops an immediate refetch.
    if (inserted > 0)
        scrollTo(tree_->index(inserted), QAbstractItemView::PositionAtTop);
}

QRect ResourceTreeView::boxRect(int row) const {
    if (!tree_ || row < 0 || row >= tree_->count())
        return {};
    const TreeRow& r = tree_->row(row);
    const int depth = r.depth();
    // The root never gets a box.
    if (depth == 0)
        return {};
    const bool hasRowsBelow =
        r.loaded && row + 1 < tree_->count() && tree_->row(row + 1).depth() > depth;
    // A collapsed row (negative level) always gets a box. An expanded row gets one only when it is
    // loaded and the next row is deeper.
    if (r.level >= 0 && !hasRowsBelow)
        return {};
    const QRect rect = visualRect(tree_->index(row));
    const int indent = indentOf(this);
    const int side = 9;
    const int x = rect.left() + kMargin + (depth - 1) * indent + indent / 2;
    return {x - side / 2, rect.center().y() - side / 2, side, side};
}

void ResourceTreeView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && event->button() == Qt::LeftButton) {
        // The hit area is 3 px larger on each side, so the 9-px box is a 15-px target.
        const QRect box = boxRect(at.row()).adjusted(-3, -3, 3, 3);
        if (box.contains(event->position().toPoint())) {
            // The view only emits the request; the receiver expands or contracts the row.
            if (tree_->row(at.row()).level < 0)
                emit expandRequested(at.row());
            else
                emit contractRequested(at.row());
            event->accept();
            return;
        }
    }
    QListView::mousePressEvent(event);
}

void ResourceTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // A double-click on the box is left to the base class, so toggling the box does not also ask
    // for a change.
    if (event->button() == Qt::LeftButton && at.isValid() &&
        !boxRect(at.row()).adjusted(-3, -3, 3, 3).contains(event->position().toPoint())) {
        // The clicked row is made current before the signal, so the receiver reads the right row.
        setCurrentIndex(at);
        emit changeRequested();
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void ResourceTreeView::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is dropped, so keypad arrows and Enter match the plain keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int row = currentIndex().row();
    if (mods == Qt::ControlModifier && row >= 0 &&
        (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left)) {
        if (event->key() == Qt::Key_Right)
            emit expandRequested(row);
        else
            emit contractRequested(row);
        event->accept();
        return;
    }
    if ((mods == Qt::NoModifier || mods == Qt::ControlModifier) &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit changeRequested();
        event->accept();
        return;
    }
    // Home and the up-keys are caught only while the rows begin past the first project; otherwise
    // they act as usual.
    if (tree_ && tree_->canFetchBefore()) {
        if ((mods == Qt::NoModifier || mods == Qt::ControlModifier) &&
            event->key() == Qt::Key_Home) {
            emit homeRequested();
            event->accept();
            return;
        }
        // Up from near the first project shown goes on to the projects before it, not to the
        // root.
        const int page = std::max(1, viewport()->height() / std::max(1, sizeHintForRow(0)));
        if (mods == Qt::NoModifier && ((event->key() == Qt::Key_Up && row == 1) ||
                                       (event->key() == Qt::Key_PageUp && row <= page)))
            tree_->fetchBefore();
    }
    if (mods == Qt::NoModifier && event->key() == Qt::Key_Insert) {
        emit insertRequested();
        event->accept();
        return;
    }
    if (mods == Qt::NoModifier && event->key() == Qt::Key_Delete) {
        emit deleteRequested();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ResourceTreeView::contextMenuEvent(QContextMenuEvent* event) {
    // A right-click on a row selects it first. On empty space the selection stays as it is, but
    // the menu is still requested.
    const QModelIndex at = indexAt(event->pos());
    if (at.isValid())
        setCurrentIndex(at);
    emit contextMenuRequested(event->globalPos());
    event->accept();
}

bool ResourceTreeView::carriesEmployee(const QDropEvent* event) const {
    // Only drags that carry the employee format are taken; any other drag is ignored.
    return event->mimeData() &&
           event->mimeData()->hasFormat(QString::fromLatin1(kEmployeeDragType));
}

void ResourceTreeView::setDropRow(int row) {
    // Returning early avoids a repaint on every move within the same row.
    if (row == dropRow_)
        return;
    dropRow_ = row;
    viewport()->update();
}

void ResourceTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (!carriesEmployee(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ResourceTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (!carriesEmployee(event)) {
        event->ignore();
        return;
    }
    // Hovering below the last row gives row -1, which clears the highlight.
    setDropRow(indexAt(event->position().toPoint()).row());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ResourceTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropRow(-1);
    QListView::dragLeaveEvent(event);
}

void ResourceTreeView::dropEvent(QDropEvent* event) {
    // The highlight is cleared first, even when the drop is then refused.
    setDropRow(-1);
    if (!carriesEmployee(event)) {
        event->ignore();
        return;
    }
    bool ok = false;
    // The payload must parse as an integer; anything else refuses the drop.
    const qint32 employee =
        event->mimeData()->data(QString::fromLatin1(kEmployeeDragType)).toInt(&ok);
    if (!ok) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The row is -1 when the drop lands below the rows; the receiver decides what that means.
    emit employeeDropped(indexAt(event->position().toPoint()).row(), employee);
}

} // namespace orvalis
