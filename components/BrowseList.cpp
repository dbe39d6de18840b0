/*
 * Shows one page of a table's records at a time in a table view, reading them through a KeyWalker
 * set to the current order's key, range and filter. Each page row keeps its walked record and
 * position beside the display texts that BrowsePageModel hands the view; the highlighted row's
 * record is loaded into the table's buffer as the highlight moves. Moves, scroll-bar actions,
 * typed locator text and toolbar controls end in showPage or highlight, which then refresh the
 * buttons and the thumb. Insert, change and delete go to the in-place BrowseEditor or to an update
 * procedure run through the hook, and the page is read again afterwards. Until open reads the
 * first page, most moves and actions do nothing.
 */
#include "components/BrowseList.h"

#include "components/BrowseEditor.h"
#include "components/DialogUnits.h"
#include "components/RecordWrites.h"
#include "components/UpdateHook.h"
#include "components/WindowProcedure.h"
#include "data/RelationObject.h"
#include "data/Requests.h"
#include "data/TableObject.h"
#include "runtime/MessageService.h"
#include "runtime/window/WindowEngine.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace orvalis {

// The rows of the page on screen.
class BrowsePageModel : public QAbstractTableModel {
public:
    // Holds only display texts; the column count and alignments come from the list, so the model
    // follows the list's columns without copying them.
    explicit BrowsePageModel(BrowseList& list) : QAbstractTableModel(&list), list_(list) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(list_.columns().size());
    }
    // A row shorter than the columns shows empty cells for the rest; the blank row of an insert is
    // an empty list, so all its cells are empty.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const BrowseColumn& column = list_.columns().at(std::size_t(index.column()));
        if (role == Qt::DisplayRole) {
            const QStringList& row = rows_.at(std::size_t(index.row()));
            return index.column() < row.size() ? row.at(index.column()) : QString();
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Vertical header sections get nothing, as the list hides that header.
        if (orientation != Qt::Horizontal || section >= int(list_.columns().size()))
            return {};
        const BrowseColumn& column = list_.columns().at(std::size_t(section));
        if (role == Qt::DisplayRole)
            return column.header;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column.headerAlignment | Qt::AlignVCenter);
        return {};
    }

    void setRows(std::vector<QStringList> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    // Puts one empty row in at `at`, moving the rows from there down by one.
    void insertBlank(int at) {
        beginInsertRows({}, at, at);
        rows_.insert(rows_.begin() + at, QStringList());
        endInsertRows();
    }

private:
    BrowseList& list_;
    std::vector<QStringList> rows_;
};

namespace {

// Lays each column's value in from the side it is aligned to by the column's indent.
class IndentDelegate : public QStyledItemDelegate {
public:
    IndentDelegate(BrowseList& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}
    // The indent is given in dialog units, turned into pixels for this list, and taken off the
    // side the text is aligned to: right-aligned text is pulled in from the right, left-aligned
    // from the left, centred text not at all.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        const BrowseColumn& column = list_.columns().at(std::size_t(index.column()));
        const int indent = dialogUnitsX(&list_, column.indent);
        if (column.alignment & Qt::AlignRight)
            o.rect.adjust(0, 0, -indent, 0);
        else if (!(column.alignment & Qt::AlignHCenter))
            o.rect.adjust(indent, 0, 0, 0);
        QStyledItemDelegate::paint(painter, o, index);
    }

private:
    BrowseList& list_;
};

} // namespace

// The table view of the page: its keys and mouse go to the list.
class BrowseListView : public QTableView {
public:
    BrowseListView(BrowseList& list) : QTableView(&list), list_(list) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // While an edit is open the view ignores keys.
        if (list_.editing())
            return;
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        // Any key but Backspace that types no printable character clears the locator's typed text,
        // so the next letter starts a new search.
        if (event->key() != Qt::Key_Backspace &&
            (event->text().isEmpty() || !event->text().at(0).isPrint()))
            list_.forgetTyped(); // a move or a command, not typing
        switch (event->key()) {
        case Qt::Key_Insert:
            list_.ask(BrowseList::Action::Insert);
            return;
        case Qt::Key_Delete:
            list_.ask(BrowseList::Action::Delete);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Ctrl+Enter acts on the row (select when picking a record, else change); plain Enter
            // presses the window's default button.
            if (ctrl)
                list_.ask(list_.selecting() ? BrowseList::Action::Select
                                            : BrowseList::Action::Change);
            else
                list_.pressDefaultButton();
            return;
        case Qt::Key_Down:
            list_.nextRecord();
            return;
        case Qt::Key_Up:
            list_.previousRecord();
            return;
        case Qt::Key_PageDown:
            list_.pageDown();
            return;
        case Qt::Key_PageUp:
            list_.pageUp();
            return;
        case Qt::Key_Home:
            list_.first();
            return;
        case Qt::Key_End:
            list_.last();
            return;
        default:
            break;
        }
        // Only keys without Ctrl or Alt reach the locator; other keys not handled above go to the
        // table view's own handling.
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (event->key() == Qt::Key_Backspace && plain) {
            list_.eraseTyped();
            return;
        }
        const QString typed = event->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && plain) {
            for (const QChar ch : typed)
                list_.typeToLocate(ch);
            return;
        }
        QTableView::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (list_.editing())
            return;
        list_.forgetTyped();
        // A press on a row highlights it; a right press stops there, so the context menu that
        // follows acts on that row.
        const QModelIndex at = indexAt(event->position().toPoint());
        if (at.isValid())
            list_.highlight(at.row());
        if (event->button() == Qt::RightButton)
            return;
        QTableView::mousePressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (list_.editing() || event->button() != Qt::LeftButton)
            return;
        if (!indexAt(event->position().toPoint()).isValid())
            return;
        list_.ask(list_.selecting() ? BrowseList::Action::Select : BrowseList::Action::Change);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (list_.editing())
            return;
        list_.showContextMenu(event->pos());
    }
    void wheelEvent(QWheelEvent* event) override {
        if (list_.editing())
            return;
        // Every 40 units of wheel turn move one record, so a common notch of 120 moves three; a
        // negative turn (toward the user) moves down.
        const int steps = event->angleDelta().y() / 40;
        for (int i = 0; i < std::abs(steps); ++i)
            steps < 0 ? list_.nextRecord() : list_.previousRecord();
    }

private:
    BrowseList& list_;
};

BrowseList::BrowseList(WindowProcedure& procedure, TableId table, QWidget* parent)
    : QFrame(parent), procedure_(procedure), alive_(&procedure), table_(table) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new BrowseListView(*this);
    model_ = new BrowsePageModel(*this);
    view_->setModel(model_);
    // The viewport's resizes reach eventFilter, which reads the page again when the number of rows
    // that fit changes.
    view_->viewport()->installEventFilter(this);
    view_->setItemDelegate(new IndentDelegate(*this, view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's own vertical bar is off: the page is sized to fit the viewport, and scrollBar_
    // shows the position in the whole order instead.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setMinimumSectionSize(1);
    // Tab and Shift+Tab leave the list for the window's next and previous control; the arrows
    // move inside it.
    view_->setTabKeyNavigation(false);
    view_->installEventFilter(this);
    view_->setWordWrap(false);
    view_->setAlternatingRowColors(false);
    view_->setContextMenuPolicy(Qt::DefaultContextMenu);
    view_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(view_);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    // A 0 to 100 percentage through the order; updateThumb sets it from the walker's estimate.
    scrollBar_->setRange(0, 100);
    scrollBar_->setPageStep(10);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(scrollBar_);
    setFrameShape(QFrame::StyledPanel);
    setFocusProxy(view_);
    connect(scrollBar_, &QScrollBar::actionTriggered, this, &BrowseList::scrollAction);
    // A drag moves the list only when released, to the fraction where the thumb stands: 37 gives
    // scrollTo(0.37).
    connect(scrollBar_, &QScrollBar::sliderReleased, this,
            [this] { scrollTo(scrollBar_->sliderPosition() / 100.0); });
    editor_ = new BrowseEditor(*this);
    fitRows();
}

void BrowseList::fitRows() {
    // A row is as tall as a line of the list's text and the margins a cell draws around it.
    const QFontMetrics metrics(view_->font());
    const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, view_);
    // A font 16 pixels high with a margin of 1 gives 16 + 2 * (1 + 1) = 20 pixels per row.
    view_->verticalHeader()->setDefaultSectionSize(metrics.height() + 2 * (margin + 1));
}

BrowseList::~BrowseList() = default;

Context& BrowseList::ctx() const {
    return procedure_.ctx();
}

QTableView* BrowseList::view() const {
    return view_;
}

void BrowseList::addColumn(BrowseColumn column) {
    // The picture is parsed once and kept at the column's index, so capture formats each row
    // without parsing it again. The model's rows are cleared when a column is added.
    pictures_.push_back(Picture::fromText(column.picture));
    columns_.push_back(std::move(column));
    const int section = int(columns_.size()) - 1;
    model_->setRows({});
    QHeaderView* header = view_->horizontalHeader();
    // A column is never narrower than its heading (set in bold by the styles), so that every
    // heading can be read; the user can still make it narrower.
    QFont bold = header->font();
    bold.setBold(true);
    // Bold text width, two header margins and 4 dialog units of spare give the heading's width;
    // the section takes the larger of that and the column's own width in dialog units.
    const int heading = QFontMetrics(bold).horizontalAdvance(columns_.back().header) +
                        header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) * 2 +
                        dialogUnitsX(this, 4);
    header->resizeSection(section, std::max(dialogUnitsX(this, columns_.back().width), heading));
    header->setSectionResizeMode(section, columns_.back().resizable ? QHeaderView::Interactive
                                                                    : QHeaderView::Fixed);
}

int BrowseList::addOrder(BrowseOrder order) {
    orders_.push_back(std::move(order));
    return int(orders_.size()) - 1;
}

// Kept for a walker made later, and passed at once to one that exists.
void BrowseList::setFilter(std::function<bool(const Context&)> filter) {
    filter_ = std::move(filter);
    if (walker_)
        walker_->setFilter(filter_);
}

// The numbers are kept for updateButtons; each one that names a button among the window's controls
// asks for its action when clicked.
void BrowseList::setUpdateButtons(int insertButton, int changeButton, int deleteButton) {
    insertButton_ = insertButton;
    changeButton_ = changeButton;
    deleteButton_ = deleteButton;
    WindowControls& controls = procedure_.controls();
    const std::pair<int, Action> buttons[] = {{insertButton, Action::Insert},
                                              {changeButton, Action::Change},
                                              {deleteButton, Action::Delete}};
    for (const auto& [number, action] : buttons)
        if (auto* button = controls.widget<QAbstractButton>(number))
            connect(button, &QAbstractButton::clicked, this, [this, a = action] { ask(a); });
}

void BrowseList::setSelectButton(int selectButton) {
    selectButton_ = selectButton;
    if (auto* button = procedure_.controls().widget<QAbstractButton>(selectButton))
        connect(button, &QAbstractButton::clicked, this, [this] { ask(Action::Select); });
}

void BrowseList::setUpdateProcedure(UpdateHook* hook, int number) {
    hook_ = hook;
    updateNumber_ = number;
}

void BrowseList::setEditInPlace(bool on) {
    editInPlace_ = on;
}

void BrowseList::setPrimeRecord(std::function<void(Context&)> prime) {
    prime_ = std::move(prime);
}

// The window's request decides select and view-only mode. The buffer is saved before anything is
// read, so showPage can put it back when the list is empty.
void BrowseList::open() {
    const int request = procedure_.request();
    selecting_ = request == SelectRecord;
    viewOnly_ = request == ViewRecord;
    saved_ = tableObject(table_).save(ctx());
    if (selecting_ && selectButton_)
        procedure_.controls().setDefault(selectButton_, true);
    opened_ = true;
    // Installed after the window procedure's own filter, so an open edit is settled before the
    // window decides to close.
    window_ = procedure_.window();
    if (window_)
        window_->installEventFilter(this);
    // Starting at the current size keeps a first resize to the same size from reading the page
    // again.
    lastPageSize_ = pageSize();
    takeRange();
    fillFromStart();
}

void BrowseList::restoreBuffer() {
    if (saved_)
        tableObject(table_).restore(ctx(), *saved_);
}

// ---- reading ----

int BrowseList::keyComponentOf(int field) const {
    const auto& components =
        tableObject(table_).def().keys.at(std::size_t(currentOrder().key.index)).components;
    const auto at = std::find(components.begin(), components.end(), field);
    return at == components.end() ? -1 : int(at - components.begin());
}

// The walker is made on first use and re-keyed after. The order's range callback runs only when
// the order has range components, and the values are then resized to exactly rangeComponents. The
// filter is applied again each time.
void BrowseList::takeRange() {
    const BrowseOrder& o = currentOrder();
    if (!walker_)
        walker_ = std::make_unique<KeyWalker>(ctx(), o.key);
    else
        walker_->setKey(o.key);
    store::Values range;
    if (o.rangeComponents > 0 && o.range)
        range = o.range(ctx());
    range.resize(std::size_t(o.rangeComponents));
    walker_->setRange(std::move(range));
    walker_->setFilter(filter_);
}

// A field column takes the walked value; a computed column is worked out with the row's values
// copied into the buffer. The buffer is saved once, before the first computed column, and restored
// once after the last, so rows without computed columns leave it untouched.
BrowseList::PageRow BrowseList::capture(WalkedRecord record) const {
    PageRow row;
    row.record = std::move(record);
    const store::Values& values = row.record.values;
    // A computed column is worked out with its row's record in the buffer, put back afterwards.
    std::optional<store::Snapshot> saved;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const BrowseColumn& column = columns_[c];
        store::Value v = QString();
        if (column.field >= 0) {
            v = values.at(std::size_t(column.field));
        } else if (column.compute) {
            if (!saved) {
                saved = tableObject(table_).save(ctx());
                store::Record& buffer = *ctx().state(table_).buffer;
                for (std::size_t f = 0; f < values.size(); ++f)
                    buffer.setValue(int(f), values[f]);
            }
            v = column.compute(ctx());
        }
        QString shown;
        if (pictures_[c]) {
            // A value held as text is formatted as text, any other as a 64-bit integer.
            if (const QString* s = std::get_if<QString>(&v))
                shown = pictures_[c]->format(*s);
            else
                shown = pictures_[c]->format(std::get<qint64>(v));
        } else {
            shown = store::toText(v);
        }
        row.display << shown;
    }
    if (saved)
        tableObject(table_).restore(ctx(), *saved);
    return row;
}

std::vector<BrowseList::PageRow> BrowseList::rowsOf(std::vector<WalkedRecord> records) const {
    std::vector<PageRow> rows;
    rows.reserve(records.size());
    for (WalkedRecord& r : records)
        rows.push_back(capture(std::move(r)));
    return rows;
}

// Whole rows that fit, at least 1: a viewport 95 pixels high with 20-pixel rows gives 4.
int BrowseList::pageSize() const {
    const int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
    const int height = view_->viewport()->height();
    return std::max(1, height / rowHeight);
}

void BrowseList::fillFromStart() {
    showPage(rowsOf(walker_->first(pageSize())), 0);
}

// The last row is highlighted; an empty read gives -1, which showPage keeps as no highlight.
void BrowseList::fillFromEnd() {
    std::vector<PageRow> rows = rowsOf(walker_->last(pageSize()));
    const int last = int(rows.size()) - 1;
    showPage(std::move(rows), last);
}

// With a page of 5 and screenRow 2: up to 5 records are read from the position and 2 before the
// first of them, so wanted is 3 and below is cut to 3, putting the record on row 2. If only 1
// record lies from the position on, 2 more are read above the top to fill the page.
void BrowseList::fillAround(const QString& position, int screenRow, Load load) {
    const int size = pageSize();
    screenRow = std::clamp(screenRow, 0, size - 1);
    // The record itself may have left the order or the range; then its next row takes its place.
    // A record deleted meanwhile gives the first page.
    std::vector<WalkedRecord> below = walker_->from(position, size);
    if (below.empty()) {
        fillFromEnd();
        return;
    }
    const QString anchor = below.front().position;
    std::vector<WalkedRecord> above;
    // An empty position reads nothing above, so the record read goes on the top row unless the
    // page must be filled from above.
    if (screenRow > 0 && !position.isEmpty())
        above = walker_->before(anchor, screenRow);
    const int wanted = size - int(above.size());
    if (int(below.size()) > wanted) {
        below.resize(std::size_t(wanted));
    } else if (int(below.size()) < wanted) {
        // Near the end of the order: fill the rest of the page from above.
        const QString top = above.empty() ? anchor : above.front().position;
        std::vector<WalkedRecord> more = walker_->before(top, wanted - int(below.size()));
        above.insert(above.begin(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
    }
    // The row the anchor record lands on once the rows above are put in front.
    const int at = int(above.size());
    above.insert(above.end(), std::make_move_iterator(below.begin()),
                 std::make_move_iterator(below.end()));
    showPage(rowsOf(std::move(above)), at, load);
}

void BrowseList::showPage(std::vector<PageRow> rows, int highlighted, Load load) {
    // Taken before page_ is replaced, so a reload can be skipped when the same record stays
    // highlighted.
    const QString wasHighlighted = positionOf(highlighted_);
    page_ = std::move(rows);
    // A highlight outside the page is clamped into it: -1 becomes 0 on a non-empty page.
    highlighted_ = page_.empty() ? -1 : std::clamp(highlighted, 0, int(page_.size()) - 1);
    std::vector<QStringList> display;
    display.reserve(page_.size());
    for (const PageRow& r : page_)
        display.push_back(r.display);
    model_->setRows(std::move(display));
    // Whether rows lie before or after the page decides the scroll bar and the moves at its ends.
    if (page_.empty()) {
        atStart_ = atEnd_ = true;
    } else {
        atStart_ = walker_->atStart(page_.front().record.position);
        atEnd_ = walker_->atEnd(page_.back().record.position);
    }
    // A page read again for the list's own sake (its height changed) leaves the buffer alone
    // while the same record stays highlighted, and always while a procedure the window called
    // works on it (a new record primed for a form, say).
    const bool waiting = procedure_.innermost() != &procedure_;
    const bool reload =
        load == Load::Always || (!waiting && positionOf(highlighted_) != wasHighlighted);
    if (highlighted_ >= 0) {
        // movingHighlight_ is true only while selectRow runs, marking the selection change it
        // causes as the list's own.
        movingHighlight_ = true;
        view_->selectRow(highlighted_);
        movingHighlight_ = false;
        if (reload)
            updateBuffer();
    } else if (saved_ && reload) {
        // Nothing listed: the buffer holds what it held before the list read anything.
        TableObject& t = tableObject(table_);
        // The snapshot takes the table's current cursor, so only the saved values go back and the
        // cursor stays where it is.
        store::Snapshot s = *saved_;
        s.cursor = ctx().state(table_).cursor;
        t.restore(ctx(), s);
    }
    updateButtons();
    updateThumb();
    // Signals come after the buttons and thumb match the new page.
    emit listRead();
    emit highlightMoved();
}

// False when nothing is highlighted or the walker cannot load the record; ask then does nothing.
bool BrowseList::updateBuffer() {
    if (highlighted_ < 0 || highlighted_ >= int(page_.size()))
        return false;
    return walker_->load(page_.at(std::size_t(highlighted_)).record.position);
}

// ---- the scroll bar ----

void BrowseList::updateThumb() {
    // 0 only with the first record highlighted at the top, 100 only with the last at the bottom;
    // anything else scales the walker's 0 to 1 estimate and keeps it in 1 to 99, so an estimate of
    // 0.004 rounds to 0 and shows as 1.
    int value = 0;
    if (page_.empty() || (atStart_ && highlighted_ <= 0))
        value = 0;
    else if (atEnd_ && highlighted_ == int(page_.size()) - 1)
        value = 100;
    else
        value = std::clamp(
            int(std::lround(100 * walker_->estimate(page_.at(std::size_t(highlighted_)).record))),
            1, 99);
    scrollBar_->setSliderPosition(value);
    scrollBar_->setValue(value);
}

// 0 and 1 go straight to the ends; between them the record nearest the fraction goes in the middle
// row, and none found there moves to the end.
void BrowseList::scrollTo(double where) {
    if (editing() || !opened_)
        return;
    if (where <= 0.0) {
        first();
        return;
    }
    if (where >= 1.0) {
        last();
        return;
    }
    const std::optional<WalkedRecord> found = walker_->near(where);
    if (!found)
        last();
    else
        fillAround(found->position, pageSize() / 2);
}

void BrowseList::scrollAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        nextRecord();
        break;
    case QAbstractSlider::SliderSingleStepSub:
        previousRecord();
        break;
    case QAbstractSlider::SliderPageStepAdd:
        pageDown();
        break;
    case QAbstractSlider::SliderPageStepSub:
        pageUp();
        break;
    case QAbstractSlider::SliderToMinimum:
        first();
        break;
    case QAbstractSlider::SliderToMaximum:
        last();
        break;
    default:
        return; // a drag moves the list when the thumb is let go
    }
    // Qt sets the slider to this position once the action returns.
    updateThumb();
}

// ---- moving ----

void BrowseList::setOrder(int index) {
    if (index < 0 || index >= int(orders_.size()) || editing())
        return;
    const QString at = positionOf(highlighted_);
    const int row = highlighted_;
    order_ = index;
    typed_.clear();
    if (!opened_)
        return;
    takeRange();
    fillAround(at, row);
}

// Reads the range again, since its callback may give new values, and puts the page around the
// highlighted record on its row.
void BrowseList::resetList() {
    if (!opened_)
        return;
    const QString at = positionOf(highlighted_);
    const int row = highlighted_;
    takeRange();
    fillAround(at, row);
}

void BrowseList::first() {
    if (!editing() && opened_)
        fillFromStart();
}

void BrowseList::last() {
    if (!editing() && opened_)
        fillFromEnd();
}

// On the last page only the highlight moves to the bottom row. Otherwise the next full page
// replaces this one and the highlight keeps its row; fewer records than a page left gives the last
// page instead, so paging down does not show a short page.
void BrowseList::pageDown() {
    if (editing() || page_.empty())
        return;
    if (atEnd_) {
        highlight(int(page_.size()) - 1);
        return;
    }
    const int size = pageSize();
    std::vector<WalkedRecord> next = walker_->after(page_.back().record.position, size);
    if (int(next.size()) < size) {
        fillFromEnd();
        return;
    }
    showPage(rowsOf(std::move(next)), highlighted_);
}

// The mirror of pageDown, toward the start of the order.
void BrowseList::pageUp() {
    if (editing() || page_.empty())
        return;
    if (atStart_) {
        highlight(0);
        return;
    }
    const int size = pageSize();
    std::vector<WalkedRecord> before = walker_->before(page_.front().record.position, size);
    if (int(before.size()) < size) {
        fillFromStart();
        return;
    }
    showPage(rowsOf(std::move(before)), highlighted_);
}

// Inside the page only the highlight moves. On the bottom row one record is read after the page
// and added at the end, and the top row is dropped when the page would pass its size, so the list
// scrolls by one.
void BrowseList::nextRecord() {
    if (editing() || page_.empty())
        return;
    if (highlighted_ < int(page_.size()) - 1) {
        highlight(highlighted_ + 1);
        return;
    }
    if (atEnd_)
        return;
    std::vector<WalkedRecord> next = walker_->after(page_.back().record.position, 1);
    if (next.empty())
        return;
    std::vector<PageRow> rows(std::make_move_iterator(page_.begin()),
                              std::make_move_iterator(page_.end()));
    rows.push_back(capture(std::move(next.front())));
    if (int(rows.size()) > pageSize())
        rows.erase(rows.begin());
    // The row that came in is the last; counted before the rows are handed on.
    const int last = int(rows.size()) - 1;
    showPage(std::move(rows), last);
}

// The mirror of nextRecord: the new record goes on top and the bottom row is dropped.
void BrowseList::previousRecord() {
    if (editing() || page_.empty())
        return;
    if (highlighted_ > 0) {
        highlight(highlighted_ - 1);
        return;
    }
    if (atStart_)
        return;
    std::vector<WalkedRecord> before = walker_->before(page_.front().record.position, 1);
    if (before.empty())
        return;
    std::vector<PageRow> rows;
    rows.push_back(capture(std::move(before.front())));
    for (PageRow& r : page_)
        rows.push_back(std::move(r));
    if (int(rows.size()) > pageSize())
        rows.pop_back();
    showPage(std::move(rows), 0);
}

// Only a locator field that is a component of the current key is located. No record found shows
// the last page; otherwise the found record goes on the top row.
void BrowseList::locate(const QString& text) {
    if (editing() || !opened_)
        return;
    const BrowseOrder& o = currentOrder();
    if (o.locatorField < 0 || keyComponentOf(o.locatorField) < 0)
        return;
    const std::optional<WalkedRecord> found = walker_->locate(text, o.locatorField);
    if (!found)
        fillFromEnd();
    else
        fillAround(found->position, 0);
}

namespace {

// A pause in typing longer than this starts the locator's text afresh, as in file managers.
constexpr qint64 kTypingPause = 1000; // milliseconds

} // namespace

// Typing 1 then 2 within a second locates 12; after a pause of more than a second, typing 3
// locates 3. A non-digit on a number field still restarts the pause timer.
void BrowseList::typeToLocate(QChar typed) {
    if (editing() || !opened_)
        return;
    if (!typedAt_.isValid() || typedAt_.elapsed() > kTypingPause)
        typed_.clear();
    typedAt_.start();
    const BrowseOrder& o = currentOrder();
    if (o.locatorField < 0)
        return;
    // A number is located by the digits typed; a separator typed as printed (the dashes of a
    // social security number) is passed over.
    const bool number = !tableObject(table_).def().fields.at(std::size_t(o.locatorField)).isText();
    if (number && !typed.isDigit())
        return;
    typed_ += typed;
    locate(typed_);
}

// After a pause the text is cleared and the list stays. Erasing the last character also leaves the
// list where it is.
void BrowseList::eraseTyped() {
    if (editing() || !opened_)
        return;
    if (!typedAt_.isValid() || typedAt_.elapsed() > kTypingPause)
        typed_.clear();
    typedAt_.start();
    if (typed_.isEmpty())
        return;
    typed_.chop(1);
    if (!typed_.isEmpty())
        locate(typed_);
}

void BrowseList::positionOn(const QString& position) {
    fillAround(position, highlighted_ < 0 ? 0 : highlighted_);
}

void BrowseList::highlight(int row) {
    if (row < 0 || row >= int(page_.size()) || editing())
        return;
    highlighted_ = row;
    movingHighlight_ = true;
    view_->selectRow(row);
    movingHighlight_ = false;
    updateBuffer();
    updateButtons();
    updateThumb();
    emit highlightMoved();
}

// A font change refits the row height before it counts as a resize, so pageSize uses the new
// height. The page is read again only when the number of rows that fit has changed, and not during
// an edit, whose editors sit over the current rows.
bool BrowseList::eventFilter(QObject* watched, QEvent* event) {
    // The window's widgets may see events after its procedure has gone.
    if (!alive_)
        return QFrame::eventFilter(watched, event);
    if (watched == view_ &&
        (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitRows();
    const bool resized = (watched == view_->viewport() && event->type() == QEvent::Resize) ||
                         (watched == view_ && event->type() == QEvent::FontChange);
    if (resized && opened_ && !editing()) {
        const int size = pageSize();
        if (size != lastPageSize_) {
            lastPageSize_ = size;
            fillAround(positionOf(highlighted_), highlighted_, Load::IfMoved);
        }
    }
    // A close waits on endEdit: a cancelled question or a refused save ignores the close event and
    // stops it here.
    if (watched == window_ && event->type() == QEvent::Close && !endEdit()) {
        event->ignore();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// An unchanged edit is abandoned without asking. Yes saves and passes on its result; No abandons;
// Cancel and any other answer keep the edit open.
bool BrowseList::endEdit() {
    if (!editing())
        return true;
    if (!editor_->changed()) {
        editor_->abandon();
        return true;
    }
    const QString title = procedure_.window() ? procedure_.window()->windowTitle() : QString();
    switch (showMessage(tr("Save changes?"), title, MessageIcon::Question,
                        ButtonYes | ButtonNo | ButtonCancel, ButtonYes)) {
    case ButtonYes:
        return editor_->save();
    case ButtonNo:
        editor_->abandon();
        return true;
    default:
        return false;
    }
}

// ---- what it shows ----

int BrowseList::rows() const {
    return int(page_.size());
}

QString BrowseList::text(int row, int column) const {
    if (row < 0 || row >= int(page_.size()))
        return {};
    return page_.at(std::size_t(row)).display.value(column);
}

// Empty for rows outside the page, which callers take as no record: positionOf(highlighted_ + 1)
// past the last row is empty.
QString BrowseList::positionOf(int row) const {
    if (row < 0 || row >= int(page_.size()))
        return {};
    return page_.at(std::size_t(row)).record.position;
}

bool BrowseList::editing() const {
    return editor_ && editor_->active();
}

// ---- actions ----

bool BrowseList::offers(Action action) const {
    if (action == Action::Select)
        return selecting_;
    if (viewOnly_ || (!editInPlace_ && !hook_))
        return false;
    switch (action) {
    case Action::Insert:
        return insertButton_ != 0 || editInPlace_;
    case Action::Change:
        return changeButton_ != 0 || editInPlace_;
    case Action::Delete:
        return deleteButton_ != 0 || editInPlace_;
    default:
        return false;
    }
}

// Change and delete also need a row on the page; the select button is hidden outside select mode
// and disabled on an empty page.
void BrowseList::updateButtons() {
    WindowControls& controls = procedure_.controls();
    const bool any = !page_.empty();
    auto enable = [&](int number, bool on) {
        if (number && controls.contains(number))
            controls.setDisabled(number, !on);
    };
    enable(insertButton_, offers(Action::Insert));
    enable(changeButton_, offers(Action::Change) && any);
    enable(deleteButton_, offers(Action::Delete) && any);
    if (selectButton_ && controls.contains(selectButton_)) {
        controls.setHidden(selectButton_, !selecting_);
        controls.setDisabled(selectButton_, !(selecting_ && any));
    }
}

// Clicks the first button, in numbers() order, that is default, enabled and visible.
void BrowseList::pressDefaultButton() {
    WindowControls& controls = procedure_.controls();
    for (int number : controls.numbers()) {
        if (!controls.isDefault(number) || controls.disabled(number) || controls.hidden(number))
            continue;
        if (auto* button = controls.widget<QAbstractButton>(number)) {
            button->click();
            return;
        }
    }
}

void BrowseList::showContextMenu(const QPoint& at) {
    // The menu from the previous call is deleted later rather than at once.
    if (menu_)
        menu_->deleteLater();
    menu_ = new QMenu(this);
    const bool any = !page_.empty();
    const std::pair<Action, QString> items[] = {{Action::Insert, tr("&Insert")},
                                                {Action::Change, tr("&Change")},
                                                {Action::Delete, tr("&Delete")},
                                                {Action::Select, tr("&Select")}};
    for (const auto& [action, text] : items) {
        if (!offers(action))
            continue;
        QAction* item = menu_->addAction(text);
        // Insert stays enabled on an empty page; the others need a row. With nothing offered no
        // menu is shown.
        item->setEnabled(action == Action::Insert || any);
        connect(item, &QAction::triggered, this, [this, a = action] { ask(a); });
    }
    if (!menu_->isEmpty())
        menu_->popup(view_->viewport()->mapToGlobal(at));
}

// True for the controls the list handles, so the caller can stop there.
bool BrowseList::takeAccepted(int control) {
    switch (control) {
    case ToolInsert:
        ask(Action::Insert);
        return true;
    case ToolChange:
        ask(Action::Change);
        return true;
    case ToolDelete:
        ask(Action::Delete);
        return true;
    case ToolSelect:
        ask(Action::Select);
        return true;
    case ToolLast:
        last();
        return true;
    case ToolFirst:
        first();
        return true;
    case ToolPageDown:
        pageDown();
        return true;
    case ToolPageUp:
        pageUp();
        return true;
    case ToolNext:
        nextRecord();
        return true;
    case ToolPrevious:
        previousRecord();
        return true;
    case ToolLocate:
        view_->setFocus();
        return true;
    default:
        return false;
    }
}

// Every action but Insert needs a row, and select, change and delete first load the highlighted
// record, doing nothing if that fails. Select completes the window's request and closes it with
// the record in the buffer.
void BrowseList::ask(Action action) {
    if (!opened_ || editing() || !offers(action))
        return;
    const bool any = !page_.empty();
    if (action != Action::Insert && !any)
        return;
    switch (action) {
    case Action::Select:
        if (!updateBuffer())
            return;
        procedure_.setResponse(RequestCompleted);
        procedure_.closeWindow();
        return;
    case Action::Insert:
        if (editInPlace_)
            editor_->begin(true);
        else
            callUpdate(action);
        return;
    case Action::Change:
        if (!updateBuffer())
            return;
        if (editInPlace_)
            editor_->begin(false);
        else
            callUpdate(action);
        return;
    case Action::Delete:
        if (!updateBuffer())
            return;
        if (editInPlace_)
            deleteInPlace();
        else
            callUpdate(action);
        return;
    }
}

bool BrowseList::primeNewRecord() {
    // The table's initial values; an auto-numbered table also reserves its next number here, so
    // the form shows the final number (and the reservation goes again if the insert is not made).
    if (!relationObject(table_).beginInsert(ctx()))
        return false;
    const auto& components =
        tableObject(table_).def().keys.at(std::size_t(currentOrder().key.index)).components;
    const store::Values& range = walker_->range();
    store::Record& buffer = *ctx().state(table_).buffer;
    // Each range value goes into the key component at the same index, so the new record falls
    // inside the range shown; a range of customer 7 over a key (customer, date) sets customer to
    // 7. The prime callback runs last and can change any of it.
    for (std::size_t i = 0; i < range.size(); ++i)
        buffer.setValue(components.at(i), range.at(i));
    if (prime_)
        prime_(ctx());
    return true;
}

void BrowseList::callUpdate(Action action) {
    if (!hook_)
        return;
    if (action == Action::Insert && !primeNewRecord())
        return;
    const int request = action == Action::Insert   ? InsertRecord
                        : action == Action::Change ? ChangeRecord
                                                   : DeleteRecord;
    // Cleared before the form runs, so a value read back afterwards was set by this form.
    ctx().glo.NavRequest = 0;
    // Where the list stands if the record goes: the row after it, else the one before.
    const QString after = positionOf(highlighted_ + 1);
    const QString before = positionOf(highlighted_ - 1);
    const int row = highlighted_;
    // The callback may run after the list has gone; it then returns at once.
    QPointer<BrowseList> self(this);
    hook_->run(updateNumber_, request, [self, action, after, before, row](int response) {
        if (!self)
            return;
        const qint32 nav = self->ctx().glo.NavRequest;
        self->ctx().glo.NavRequest = 0;
        // A cancelled insert gives back what beginInsert took, such as a reserved number.
        if (action == Action::Insert && response != RequestCompleted)
            relationObject(self->table_).cancelInsert(self->ctx());
        self->takeRange();
        // After a delete the row that followed takes the same screen row; with no row after it,
        // the row before goes one row up. A completed insert or change shows the written record on
        // the old row; anything else reshows the page where it stood.
        if (response == RequestCompleted && action == Action::Delete)
            self->fillAround(!after.isEmpty() ? after : before, after.isEmpty() ? row - 1 : row);
        else if (response == RequestCompleted)
            self->fillAround(tableObject(self->table_).position(self->ctx()), row);
        else
            self->resetList();
        self->view_->setFocus();
        // The navigation runs only after the page is read again, so it starts from the updated
        // list.
        if (nav != 0)
            self->followNavRequest(action, nav);
    });
}

// After a change left with Next, the list moves to the next record and asks to change it; after an
// insert left with a move, the record moved to is opened for change.
void BrowseList::followNavRequest(Action action, qint32 nav) {
    // The form was left with a toolbar button: save and move, then go on with the same request
    // on the record the list moves to; save and add (or next after an insert) adds another.
    if (nav == ToolInsert || (action == Action::Insert && nav == ToolNext)) {
        ask(Action::Insert);
        return;
    }
    switch (nav) {
    case ToolLast:
        last();
        break;
    case ToolFirst:
        first();
        break;
    case ToolPageDown:
        pageDown();
        break;
    case ToolPageUp:
        pageUp();
        break;
    case ToolNext:
        nextRecord();
        break;
    case ToolPrevious:
        previousRecord();
        break;
    default:
        return;
    }
    ask(action == Action::Insert ? Action::Change : action);
}

void BrowseList::deleteInPlace() {
    const MessageButton answer =
        showMessage(tr("Are you sure you want to delete the highlighted record?"),
                    tr("Confirm Delete"), MessageIcon::Question, ButtonYes | ButtonNo, ButtonYes);
    if (answer != ButtonYes)
        return;
    // Neighbours' positions are taken while the page still lists them. On a 5-row page, deleting
    // row 4 has no row after, so the page is put around the record before, on row 3.
    const QString after = positionOf(highlighted_ + 1);
    const QString before = positionOf(highlighted_ - 1);
    const int row = highlighted_;
    // A refused remove leaves the page as it is.
    if (!records::remove(ctx(), table_))
        return;
    fillAround(!after.isEmpty() ? after : before, after.isEmpty() ? row - 1 : row);
}

void BrowseList::finishEdit(const QString& position) {
    // An empty position means nothing was written, after an abandoned insert or change alike: any
    // pending insert is cancelled and the page is read again around the highlighted record, which
    // drops the blank row.
    if (position.isEmpty())
        relationObject(table_).cancelInsert(ctx());
    takeRange();
    if (position.isEmpty())
        fillAround(positionOf(highlighted_), highlighted_);
    else
        fillAround(position, highlighted_);
    view_->setFocus();
}

void BrowseList::addBlankRow(int at) {
    // Only the model gets the row; page_ stays as it was until finishEdit reads the page again.
    model_->insertBlank(at);
    movingHighlight_ = true;
    view_->selectRow(at);
    movingHighlight_ = false;
}

} // namespace orvalis
