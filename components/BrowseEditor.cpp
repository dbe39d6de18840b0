/*
 * Lays editors over one row of a browse list's view and keeps them on their cells as columns are
 * resized or the view scrolls sideways. begin fills one editor per editable column from the
 * table's buffer and remembers what each showed, so changed can compare against it. The event
 * filter on each editor turns Tab, Shift+Tab, Enter and Esc into focus moves, save and abandon.
 * save puts each editor's value into the buffer, then inserts or changes the record through the
 * record writes. Only a written record or an abandon closes the editors and hands the new
 * position, or an empty one, to the list's finishEdit.
 */
#include "components/BrowseEditor.h"

#include "components/BrowseList.h"
#include "components/RecordWrites.h"
#include "data/TableObject.h"
#include "runtime/MessageService.h"
#include "runtime/Picture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

namespace orvalis {

// Parented to the list, so it goes with it. Both connections only re-place the editors, and place
// does nothing while no edit is open.
BrowseEditor::BrowseEditor(BrowseList& list) : QObject(&list), list_(list) {
    QTableView* view = list.view();
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { place(); });
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
}

QWidget* BrowseEditor::editor(int column) const {
    if (!active_ || column < 0 || column >= int(editors_.size()))
        return nullptr;
    return editors_[std::size_t(column)];
}

// Columns without an editor hold null and are passed over; the first editor in column order that
// has the focus gives the result.
int BrowseEditor::currentColumn() const {
    for (std::size_t c = 0; c < editors_.size(); ++c)
        if (editors_[c] && editors_[c]->hasFocus())
            return int(c);
    return -1;
}

// A begin while an edit is open is ignored, so open editors are not replaced. For an insert the
// record is primed before the blank row goes in at the highlighted row, or at row 0 when nothing
// is highlighted (max(0, -1) = 0). A change with no highlighted row returns before active_ is set,
// so nothing opens.
void BrowseEditor::begin(bool inserting) {
    if (active_)
        return;
    inserting_ = inserting;
    if (inserting) {
        list_.primeNewRecord();
        row_ = std::max(0, list_.highlighted());
        list_.addBlankRow(row_);
    } else {
        row_ = list_.highlighted();
        if (row_ < 0)
            return;
    }
    active_ = true;
    const store::Record& buffer = *list_.ctx().state(list_.table()).buffer;
    QWidget* viewport = list_.view()->viewport();
    // Both vectors are sized to every column so index c matches the view's column c; columns
    // without an editor keep nullptr and an empty text.
    editors_.assign(list_.columns().size(), nullptr);
    shown_.assign(list_.columns().size(), QString());
    for (std::size_t c = 0; c < list_.columns().size(); ++c) {
        const BrowseColumn& column = list_.columns()[c];
        // Computed columns (field < 0) and columns not marked editable get no editor.
        if (column.field < 0 || !column.editable)
            continue;
        const store::Value value = buffer.value(column.field);
        QWidget* editor = nullptr;
        // The value is matched against dropValues when given, else against the item texts. A value
        // matching none gives index -1, which leaves the combo with no current item.
        if (!column.dropItems.isEmpty()) {
            auto* combo = new QComboBox(viewport);
            combo->addItems(column.dropItems);
            const QStringList& stored =
                column.dropValues.isEmpty() ? column.dropItems : column.dropValues;
            combo->setCurrentIndex(static_cast<int>(stored.indexOf(store::toText(value))));
            editor = combo;
        } else {
            auto* entry = new QLineEdit(viewport);
            // A text picture shows the raw text and caps its length at the picture's width; any
            // other picture formats the value as an integer with surrounding spaces trimmed.
            const std::optional<Picture> picture = Picture::fromText(column.picture);
            if (picture && picture->kind() == Picture::Kind::Text) {
                entry->setText(store::toText(value));
                entry->setMaxLength(picture->width());
            } else if (picture) {
                entry->setText(picture->format(store::toInteger(value)).trimmed());
            } else {
                entry->setText(store::toText(value));
            }
            entry->setAlignment(column.alignment);
            editor = entry;
        }
        // Named by 1-based column number: the editor over column index 2 is ?BROWSE:EDIT:3.
        editor->setObjectName(QStringLiteral("?BROWSE:EDIT:%1").arg(c + 1));
        // Taken after the editor holds its first value, so changed compares against what the user
        // first saw.
        shown_[c] = shownValue(editor);
        editor->installEventFilter(this);
        editor->show();
        editors_[c] = editor;
    }
    place();
    focusNext(0);
}

// A combo is compared by index, not text, so two items with the same text still count as different
// choices.
QString BrowseEditor::shownValue(const QWidget* editor) {
    if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        return QString::number(combo->currentIndex());
    if (const auto* entry = qobject_cast<const QLineEdit*>(editor))
        return entry->text();
    return {};
}

bool BrowseEditor::changed() const {
    for (std::size_t c = 0; c < editors_.size(); ++c)
        if (editors_[c] && shownValue(editors_[c]) != shown_[c])
            return true;
    return false;
}

void BrowseEditor::place() {
    if (!active_)
        return;
    QTableView* view = list_.view();
    for (std::size_t c = 0; c < editors_.size(); ++c)
        if (editors_[c])
            editors_[c]->setGeometry(view->visualRect(view->model()->index(row_, int(c))));
}

// Moves step columns from the focused editor, wrapping round and skipping columns without one.
// With 4 columns and focus on column 0, step -1 gives ((0 - 1) % 4 + 4) % 4 = 3; the added n keeps
// the result non-negative, since % of a negative number is negative. Each column is tried at most
// once.
void BrowseEditor::focusNext(int step) {
    const int n = int(editors_.size());
    if (n == 0)
        return;
    int from = currentColumn();
    if (from < 0) {
        // No editor has the focus yet: forwards (and at the start) from the first column,
        // backwards from the last.
        from = step < 0 ? n : -1;
        step = step == 0 ? 1 : step;
    }
    for (int i = 1; i <= n; ++i) {
        const int c = ((from + step * i) % n + n) % n;
        if (editors_[std::size_t(c)]) {
            editors_[std::size_t(c)]->setFocus();
            // The whole text is selected so typing replaces it.
            if (auto* entry = qobject_cast<QLineEdit*>(editors_[std::size_t(c)].data()))
                entry->selectAll();
            return;
        }
    }
}

// Only key presses during an open edit are handled; the four keys below are consumed so neither
// the editor nor the view acts on them.
bool BrowseEditor::eventFilter(QObject* watched, QEvent* event) {
    if (!active_ || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Tab:
        focusNext(1);
        return true;
    case Qt::Key_Backtab:
        focusNext(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        save();
        return true;
    case Qt::Key_Escape:
        abandon();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

// The first entry its picture rejects shows a warning, takes the focus and returns false; columns
// before it are already set in the buffer and the edit stays open.
bool BrowseEditor::save() {
    if (!active_)
        return false;
    Context& ctx = list_.ctx();
    const store::TableDef& def = tableObject(list_.table()).def();
    store::Record& buffer = *ctx.state(list_.table()).buffer;
    for (std::size_t c = 0; c < editors_.size(); ++c) {
        QWidget* editor = editors_[c];
        if (!editor)
            continue;
        const BrowseColumn& column = list_.columns()[c];
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QStringList& stored =
                column.dropValues.isEmpty() ? column.dropItems : column.dropValues;
            // A combo with no current item leaves its field as it was.
            if (combo->currentIndex() >= 0)
                buffer.setValue(column.field, stored.value(combo->currentIndex()));
            continue;
        }
        // Any editor that is not a combo is a QLineEdit, as begin makes only these two kinds.
        const QString typed = static_cast<QLineEdit*>(editor)->text();
        const std::optional<Picture> picture = Picture::fromText(column.picture);
        if (!picture) {
            buffer.setValue(column.field, typed);
            continue;
        }
        const ParsedInput input = picture->parse(typed);
        if (!input.ok()) {
            showMessage(input.error, column.header, MessageIcon::Warning);
            editor->setFocus();
            return false;
        }
        // The field's type decides whether the parsed text or the parsed number is stored.
        const bool text = def.fields.at(std::size_t(column.field)).isText();
        buffer.setValue(column.field, text ? store::Value(input.text) : store::Value(input.number));
    }
    const store::Status written =
        inserting_ ? records::insert(ctx, list_.table()) : records::change(ctx, list_.table());
    if (!written) {
        // The message has been shown; the row stays in edit so the user can put it right.
        if (currentColumn() < 0)
            focusNext(0);
        return false;
    }
    // Read before finishEdit reads the page again, so the list can put its page around the written
    // record.
    const QString position = tableObject(list_.table()).position(ctx);
    close();
    list_.finishEdit(position);
    return true;
}

void BrowseEditor::abandon() {
    if (!active_)
        return;
    close();
    list_.finishEdit({});
}

// Editors are deleted later rather than at once, since close can run from inside one of their own
// key events through the event filter. row_ returns to -1 so row() reports no edited row.
void BrowseEditor::close() {
    active_ = false;
    shown_.clear();
    for (QPointer<QWidget>& editor : editors_) {
        if (!editor)
            continue;
        editor->removeEventFilter(this);
        editor->hide();
        editor->deleteLater();
    }
    editors_.clear();
    row_ = -1;
}

} // namespace orvalis
