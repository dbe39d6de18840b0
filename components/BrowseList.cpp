#include "components/BrowseList.h"

#include "components/BrowseEditor.h"
#include "components/DialogUnits.h"
#include "components/RecordWrites.h"
#include "components/UpdateHook.h"
#include "components/WindowProcedure.h"
#include "data/RelationObject.h"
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

namespace {

// Toolbar buttons of the frame that a list acts on.
enum ToolbarButton {
    ToolInsert = 3001,
    ToolChange = 3002,
    ToolDelete = 3003,
    ToolSelect = 3004,
    ToolLast = 3005,
    ToolFirst = 3006,
    ToolPageDown = 3007,
    ToolPageUp = 3008,
    ToolNext = 3009,
    ToolPrevious = 3010,
    ToolLocate = 3011,
};

bool sameKeyValue(const store::Value& a, const store::Value& b, bool caseInsensitive) {
    if (a.index() != b.index())
        return store::toText(a).compare(store::toText(b), caseInsensitive ? Qt::CaseInsensitive
                                                                          : Qt::CaseSensitive) == 0;
    if (const QString* s = std::get_if<QString>(&a))
        return s->compare(std::get<QString>(b),
                          caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    return std::get<qint64>(a) == std::get<qint64>(b);
}

// A text as a number that keeps its place in a case-insensitive order well enough to place the
// scroll bar's thumb: its first three letters, folded, as digits of base 65536.
double textScale(const QString& text) {
    const QString folded = text.toCaseFolded();
    double v = 0;
    for (int i = 0; i < 3; ++i)
        v = v * 65536.0 + (i < folded.size() ? folded.at(i).unicode() : 0);
    return v;
}

QString textOfScale(double v) {
    QString out;
    double rest = std::max(0.0, v);
    for (int i = 2; i >= 0; --i) {
        const double unit = std::pow(65536.0, i);
        const int c = int(rest / unit);
        rest -= c * unit;
        if (c == 0)
            break;
        out += QChar(char16_t(c));
    }
    return out;
}

} // namespace

// The rows of the page on screen.
class BrowsePageModel : public QAbstractTableModel {
public:
    explicit BrowsePageModel(BrowseList& list) : QAbstractTableModel(&list), list_(list) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(list_.columns().size());
    }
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
        if (list_.editing())
            return;
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        switch (event->key()) {
        case Qt::Key_Insert:
            list_.ask(BrowseList::Action::Insert);
            return;
        case Qt::Key_Delete:
            list_.ask(BrowseList::Action::Delete);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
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
        const QString typed = event->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            list_.locate(typed.left(1));
            return;
        }
        QTableView::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (list_.editing())
            return;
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
        const int steps = event->angleDelta().y() / 40;
        for (int i = 0; i < std::abs(steps); ++i)
            steps < 0 ? list_.nextRecord() : list_.previousRecord();
    }

private:
    BrowseList& list_;
};

BrowseList::BrowseList(WindowProcedure& procedure, TableId table, QWidget* parent)
    : QFrame(parent), procedure_(procedure), table_(table) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new BrowseListView(*this);
    model_ = new BrowsePageModel(*this);
    view_->setModel(model_);
    view_->viewport()->installEventFilter(this);
    view_->setItemDelegate(new IndentDelegate(*this, view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->setWordWrap(false);
    view_->setAlternatingRowColors(false);
    view_->setContextMenuPolicy(Qt::DefaultContextMenu);
    view_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(view_);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setRange(0, 100);
    scrollBar_->setPageStep(10);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(scrollBar_);
    setFrameShape(QFrame::StyledPanel);
    setFocusProxy(view_);
    connect(scrollBar_, &QScrollBar::actionTriggered, this, &BrowseList::scrollAction);
    connect(scrollBar_, &QScrollBar::sliderReleased, this,
            [this] { scrollTo(scrollBar_->sliderPosition() / 100.0); });
    editor_ = new BrowseEditor(*this);
}

BrowseList::~BrowseList() = default;

Context& BrowseList::ctx() const {
    return procedure_.ctx();
}

QTableView* BrowseList::view() const {
    return view_;
}

void BrowseList::addColumn(BrowseColumn column) {
    pictures_.push_back(Picture::fromText(column.picture));
    columns_.push_back(std::move(column));
    const int section = int(columns_.size()) - 1;
    model_->setRows({});
    QHeaderView* header = view_->horizontalHeader();
    // A column is never narrower than its heading (set in bold by the styles), so that every
    // heading can be read; the user can still make it narrower.
    QFont bold = header->font();
    bold.setBold(true);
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

void BrowseList::setFilter(std::function<bool(const Context&)> filter) {
    filter_ = std::move(filter);
}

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

void BrowseList::open() {
    const int request = procedure_.request();
    selecting_ = request == SelectRecord;
    viewOnly_ = request == ViewRecord;
    saved_ = tableObject(table_).save(ctx());
    if (selecting_ && selectButton_)
        procedure_.controls().setDefault(selectButton_, true);
    opened_ = true;
    lastPageSize_ = pageSize();
    takeRange();
    takeEnds();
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

void BrowseList::takeRange() {
    range_.clear();
    const BrowseOrder& o = currentOrder();
    if (o.rangeComponents > 0 && o.range)
        range_ = o.range(ctx());
    range_.resize(std::size_t(o.rangeComponents));
}

bool BrowseList::startWalk(Anchor anchor, const QString& position) {
    TableObject& t = tableObject(table_);
    const BrowseOrder& o = currentOrder();
    if (anchor == Anchor::Record)
        return t.setPositionAt(ctx(), o.key, position).ok();
    if (o.rangeComponents == 0) {
        t.setOrder(ctx(), o.key);
        return true;
    }
    // From the range's values: next reads its first record, previous its last.
    store::Record& buffer = *ctx().state(table_).buffer;
    const auto& components = t.def().keys.at(std::size_t(o.key.index)).components;
    for (int i = 0; i < o.rangeComponents; ++i)
        buffer.setValue(components.at(std::size_t(i)), range_.at(std::size_t(i)));
    t.setPosition(ctx(), o.key, o.rangeComponents);
    return true;
}

bool BrowseList::inRange() const {
    const BrowseOrder& o = currentOrder();
    if (o.rangeComponents == 0)
        return true;
    TableObject& t = tableObject(table_);
    const store::KeyDef& key = t.def().keys.at(std::size_t(o.key.index));
    const store::Record& buffer = *ctx().state(table_).buffer;
    for (int i = 0; i < o.rangeComponents; ++i) {
        const int field = key.components.at(std::size_t(i));
        const store::Value v =
            store::storedValue(t.def().fields.at(std::size_t(field)), buffer.value(field));
        if (!sameKeyValue(v, range_.at(std::size_t(i)), key.caseInsensitive))
            return false;
    }
    return true;
}

BrowseList::PageRow BrowseList::capture() const {
    TableObject& t = tableObject(table_);
    PageRow row;
    row.position = t.position(ctx());
    row.image = t.storeTable().bufferValues(ctx().state(table_));
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const BrowseColumn& column = columns_[c];
        const store::Value v = column.field >= 0 ? row.image.at(std::size_t(column.field))
                               : column.compute  ? column.compute(ctx())
                                                 : store::Value(QString());
        QString shown;
        if (pictures_[c]) {
            if (const QString* s = std::get_if<QString>(&v))
                shown = pictures_[c]->format(*s);
            else
                shown = pictures_[c]->format(std::get<qint64>(v));
        } else {
            shown = store::toText(v);
        }
        row.display << shown;
    }
    return row;
}

std::vector<BrowseList::PageRow> BrowseList::walk(bool forward, int count, const QString& skip) {
    std::vector<PageRow> rows;
    TableObject& t = tableObject(table_);
    bool skipped = skip.isEmpty();
    while (int(rows.size()) < count) {
        const store::Status read = forward ? t.next(ctx()) : t.previous(ctx());
        if (!read || !inRange())
            break;
        if (!skipped && t.position(ctx()) == skip) {
            skipped = true;
            continue;
        }
        if (filter_ && !filter_(ctx()))
            continue;
        rows.push_back(capture());
    }
    return rows;
}

int BrowseList::pageSize() const {
    const int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
    const int height = view_->viewport()->height();
    return std::max(1, height / rowHeight);
}

void BrowseList::fillFromStart() {
    startWalk(Anchor::Start);
    showPage(walk(true, pageSize()), 0);
}

void BrowseList::fillFromEnd() {
    startWalk(Anchor::End);
    std::vector<PageRow> rows = walk(false, pageSize());
    std::reverse(rows.begin(), rows.end());
    const int last = int(rows.size()) - 1;
    showPage(std::move(rows), last);
}

void BrowseList::fillAround(const QString& position, int screenRow) {
    const int size = pageSize();
    screenRow = std::clamp(screenRow, 0, size - 1);
    if (position.isEmpty() || !startWalk(Anchor::Record, position)) {
        fillFromStart();
        return;
    }
    std::vector<PageRow> below = walk(true, size);
    if (below.empty()) {
        fillFromEnd();
        return;
    }
    // The record itself may have left the order or the range; then its next row takes its place.
    const QString anchor = below.front().position;
    std::vector<PageRow> above;
    if (screenRow > 0 && startWalk(Anchor::Record, anchor))
        above = walk(false, screenRow, anchor);
    const int wanted = size - int(above.size());
    if (int(below.size()) > wanted)
        below.resize(std::size_t(wanted));
    else if (int(below.size()) < wanted) {
        // Near the end of the order: fill the rest of the page from above.
        const QString top = above.empty() ? anchor : above.back().position;
        if (startWalk(Anchor::Record, top)) {
            std::vector<PageRow> more = walk(false, wanted - int(below.size()), top);
            above.insert(above.end(), more.begin(), more.end());
        }
    }
    std::reverse(above.begin(), above.end());
    const int at = int(above.size());
    above.insert(above.end(), std::make_move_iterator(below.begin()),
                 std::make_move_iterator(below.end()));
    showPage(std::move(above), at);
}

void BrowseList::showPage(std::vector<PageRow> rows, int highlighted) {
    page_ = std::move(rows);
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
        atStart_ = !startWalk(Anchor::Record, page_.front().position) ||
                   walk(false, 1, page_.front().position).empty();
        atEnd_ = !startWalk(Anchor::Record, page_.back().position) ||
                 walk(true, 1, page_.back().position).empty();
    }
    if (highlighted_ >= 0) {
        movingHighlight_ = true;
        view_->selectRow(highlighted_);
        movingHighlight_ = false;
        updateBuffer();
    } else if (saved_) {
        // Nothing listed: the buffer holds what it held before the list read anything.
        TableObject& t = tableObject(table_);
        store::Snapshot s = *saved_;
        s.cursor = ctx().state(table_).cursor;
        t.restore(ctx(), s);
    }
    updateButtons();
    updateThumb();
    emit listRead();
    emit highlightMoved();
}

bool BrowseList::updateBuffer() {
    if (highlighted_ < 0 || highlighted_ >= int(page_.size()))
        return false;
    return tableObject(table_).fetchAt(ctx(), page_.at(std::size_t(highlighted_)).position).ok();
}

// ---- the scroll bar ----

void BrowseList::takeEnds() {
    // The ends of the order's first component after the range, read once per reset, let the
    // thumb stand roughly where the highlighted record lies between them.
    low_ = high_ = store::Value(qint64(0));
    const int component = currentOrder().rangeComponents;
    const auto& components =
        tableObject(table_).def().keys.at(std::size_t(currentOrder().key.index)).components;
    if (component >= int(components.size()))
        return;
    const int field = components.at(std::size_t(component));
    startWalk(Anchor::Start);
    std::vector<PageRow> lo = walk(true, 1);
    startWalk(Anchor::End);
    std::vector<PageRow> hi = walk(false, 1);
    if (!lo.empty() && !hi.empty()) {
        low_ = lo.front().image.at(std::size_t(field));
        high_ = hi.front().image.at(std::size_t(field));
    }
}

double BrowseList::fraction(const store::Value& value) const {
    auto scale = [](const store::Value& v) {
        if (const QString* s = std::get_if<QString>(&v))
            return textScale(*s);
        return double(std::get<qint64>(v));
    };
    const double lo = scale(low_), hi = scale(high_);
    if (hi <= lo)
        return 0.5;
    return std::clamp((scale(value) - lo) / (hi - lo), 0.0, 1.0);
}

void BrowseList::updateThumb() {
    int value = 0;
    if (page_.empty() || (atStart_ && highlighted_ <= 0))
        value = 0;
    else if (atEnd_ && highlighted_ == int(page_.size()) - 1)
        value = 100;
    else {
        const int component = currentOrder().rangeComponents;
        const auto& components =
            tableObject(table_).def().keys.at(std::size_t(currentOrder().key.index)).components;
        value = 50;
        if (component < int(components.size()))
            value =
                std::clamp(int(std::lround(100 * fraction(page_.at(std::size_t(highlighted_))
                                                              .image.at(std::size_t(components.at(
                                                                  std::size_t(component))))))),
                           1, 99);
    }
    scrollBar_->setSliderPosition(value);
    scrollBar_->setValue(value);
}

void BrowseList::scrollTo(double where) {
    if (editing())
        return;
    if (where <= 0.0) {
        first();
        return;
    }
    if (where >= 1.0) {
        last();
        return;
    }
    TableObject& t = tableObject(table_);
    const BrowseOrder& o = currentOrder();
    const auto& components = t.def().keys.at(std::size_t(o.key.index)).components;
    if (o.rangeComponents >= int(components.size()))
        return;
    const int field = components.at(std::size_t(o.rangeComponents));
    store::Value target;
    if (std::holds_alternative<QString>(low_)) {
        const double lo = textScale(std::get<QString>(low_));
        const double hi = textScale(std::get<QString>(high_));
        target = textOfScale(lo + (hi - lo) * where);
    } else {
        const double lo = double(store::toInteger(low_)), hi = double(store::toInteger(high_));
        target = qint64(std::llround(lo + (hi - lo) * where));
    }
    store::Record& buffer = *ctx().state(table_).buffer;
    for (int i = 0; i < o.rangeComponents; ++i)
        buffer.setValue(components.at(std::size_t(i)), range_.at(std::size_t(i)));
    buffer.setValue(field, target);
    t.setPosition(ctx(), o.key, o.rangeComponents + 1);
    std::vector<PageRow> found = walk(true, 1);
    if (found.empty())
        last();
    else
        fillAround(found.front().position, pageSize() / 2);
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
    if (!opened_)
        return;
    takeRange();
    takeEnds();
    fillAround(at, row);
}

void BrowseList::resetList() {
    if (!opened_)
        return;
    const QString at = positionOf(highlighted_);
    const int row = highlighted_;
    takeRange();
    takeEnds();
    fillAround(at, row);
}

void BrowseList::first() {
    if (!editing())
        fillFromStart();
}

void BrowseList::last() {
    if (!editing())
        fillFromEnd();
}

void BrowseList::pageDown() {
    if (editing() || page_.empty())
        return;
    if (atEnd_) {
        highlight(int(page_.size()) - 1);
        return;
    }
    const int size = pageSize();
    const QString from = page_.back().position;
    startWalk(Anchor::Record, from);
    std::vector<PageRow> next = walk(true, size, from);
    if (int(next.size()) < size) {
        fillFromEnd();
        return;
    }
    showPage(std::move(next), highlighted_);
}

void BrowseList::pageUp() {
    if (editing() || page_.empty())
        return;
    if (atStart_) {
        highlight(0);
        return;
    }
    const int size = pageSize();
    const QString from = page_.front().position;
    startWalk(Anchor::Record, from);
    std::vector<PageRow> before = walk(false, size, from);
    if (int(before.size()) < size) {
        fillFromStart();
        return;
    }
    std::reverse(before.begin(), before.end());
    showPage(std::move(before), highlighted_);
}

void BrowseList::nextRecord() {
    if (editing() || page_.empty())
        return;
    if (highlighted_ < int(page_.size()) - 1) {
        highlight(highlighted_ + 1);
        return;
    }
    if (atEnd_)
        return;
    const QString from = page_.back().position;
    startWalk(Anchor::Record, from);
    std::vector<PageRow> next = walk(true, 1, from);
    if (next.empty())
        return;
    std::vector<PageRow> rows(std::make_move_iterator(page_.begin()),
                              std::make_move_iterator(page_.end()));
    rows.push_back(std::move(next.front()));
    if (int(rows.size()) > pageSize())
        rows.erase(rows.begin());
    showPage(std::move(rows), int(rows.size()) - 1);
}

void BrowseList::previousRecord() {
    if (editing() || page_.empty())
        return;
    if (highlighted_ > 0) {
        highlight(highlighted_ - 1);
        return;
    }
    if (atStart_)
        return;
    const QString from = page_.front().position;
    startWalk(Anchor::Record, from);
    std::vector<PageRow> before = walk(false, 1, from);
    if (before.empty())
        return;
    std::vector<PageRow> rows;
    rows.push_back(std::move(before.front()));
    for (PageRow& r : page_)
        rows.push_back(std::move(r));
    if (int(rows.size()) > pageSize())
        rows.pop_back();
    showPage(std::move(rows), 0);
}

void BrowseList::locate(const QString& text) {
    if (editing() || !opened_)
        return;
    const BrowseOrder& o = currentOrder();
    const int component = o.locatorField >= 0 ? keyComponentOf(o.locatorField) : -1;
    if (component < 0)
        return;
    TableObject& t = tableObject(table_);
    const auto& components = t.def().keys.at(std::size_t(o.key.index)).components;
    store::Record& buffer = *ctx().state(table_).buffer;
    for (int i = 0; i < component; ++i) {
        const int field = components.at(std::size_t(i));
        buffer.setValue(field, i < o.rangeComponents
                                   ? range_.at(std::size_t(i))
                                   : store::emptyValue(t.def().fields.at(std::size_t(field))));
    }
    const store::FieldDef& field = t.def().fields.at(std::size_t(o.locatorField));
    buffer.setValue(o.locatorField,
                    field.isText() ? store::Value(text) : store::Value(text.toLongLong()));
    t.setPosition(ctx(), o.key, component + 1);
    std::vector<PageRow> found = walk(true, 1);
    if (found.empty())
        fillFromEnd();
    else
        fillAround(found.front().position, 0);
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

bool BrowseList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::Resize && opened_ && !editing()) {
        const int size = pageSize();
        if (size != lastPageSize_) {
            lastPageSize_ = size;
            fillAround(positionOf(highlighted_), highlighted_);
        }
    }
    return QFrame::eventFilter(watched, event);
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

QString BrowseList::positionOf(int row) const {
    if (row < 0 || row >= int(page_.size()))
        return {};
    return page_.at(std::size_t(row)).position;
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
        item->setEnabled(action == Action::Insert || any);
        connect(item, &QAction::triggered, this, [this, a = action] { ask(a); });
    }
    if (!menu_->isEmpty())
        menu_->popup(view_->viewport()->mapToGlobal(at));
}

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
    const BrowseOrder& o = currentOrder();
    const auto& components = tableObject(table_).def().keys.at(std::size_t(o.key.index)).components;
    store::Record& buffer = *ctx().state(table_).buffer;
    for (int i = 0; i < o.rangeComponents; ++i)
        buffer.setValue(components.at(std::size_t(i)), range_.at(std::size_t(i)));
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
    ctx().glo.NavRequest = 0;
    // Where the list stands if the record goes: the row after it, else the one before.
    const QString after = positionOf(highlighted_ + 1);
    const QString before = positionOf(highlighted_ - 1);
    const int row = highlighted_;
    QPointer<BrowseList> self(this);
    hook_->run(updateNumber_, request, [self, action, after, before, row](int response) {
        if (!self)
            return;
        const qint32 nav = self->ctx().glo.NavRequest;
        self->ctx().glo.NavRequest = 0;
        if (action == Action::Insert && response != RequestCompleted)
            relationObject(self->table_).cancelInsert(self->ctx());
        self->takeRange();
        if (response == RequestCompleted && action == Action::Delete)
            self->fillAround(!after.isEmpty() ? after : before, after.isEmpty() ? row - 1 : row);
        else if (response == RequestCompleted)
            self->fillAround(tableObject(self->table_).position(self->ctx()), row);
        else
            self->resetList();
        self->view_->setFocus();
        if (nav != 0)
            self->followNavRequest(action, nav);
    });
}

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
    const QString after = positionOf(highlighted_ + 1);
    const QString before = positionOf(highlighted_ - 1);
    const int row = highlighted_;
    if (!records::remove(ctx(), table_))
        return;
    fillAround(!after.isEmpty() ? after : before, after.isEmpty() ? row - 1 : row);
}

void BrowseList::finishEdit(const QString& position) {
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
    model_->insertBlank(at);
    movingHighlight_ = true;
    view_->selectRow(at);
    movingHighlight_ = false;
}

} // namespace orvalis
