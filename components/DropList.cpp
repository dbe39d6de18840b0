/*
 * Fills a combo box from a source table and writes the chosen entry's value into a field of a
 * target table's buffer. fill reads up to kMaxEntries records in the set order and formats the
 * shown field through the optional picture. It then restores the table's saved position, and
 * display selects the entry that matches the target field. choose, connected to activated, stores
 * the entry's value and emits chosen.
 */
#include "components/DropList.h"

#include "components/WindowProcedure.h"
#include "data/Context.h"
#include "data/TableObject.h"

namespace orvalis {

DropList::DropList(WindowProcedure& procedure, TableId source, QWidget* parent)
    : QComboBox(parent), procedure_(procedure), source_(source) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, &DropList::choose);
}

Context& DropList::ctx() const {
    return procedure_.ctx();
}

void DropList::setShownField(int field, const QString& picture) {
    shownField_ = field;
    picture_ = Picture::fromText(picture);
}

void DropList::setChoice(int valueField, TableId target, int targetField) {
    valueField_ = valueField;
    target_ = target;
    targetField_ = targetField;
}

void DropList::fill() {
    entries_.clear();
    TableObject& table = tableObject(source_);
    if (table.open(ctx())) {
        const store::Snapshot saved = table.save(ctx());
        // Without a set order, key 0 of the source table is used.
        table.setOrder(ctx(), order_.value_or(Key{source_, 0}));
        const store::Record& buffer = *ctx().state(source_).buffer;
        while (int(entries_.size()) < kMaxEntries && table.next(ctx())) {
            const store::Value shown = buffer.value(shownField_);
            entries_.push_back(
                {picture_ ? picture_->format(store::toText(shown)).trimmed() : store::toText(shown),
                 buffer.value(valueField_)});
        }
        // Restored before closing, so the source's buffer and position are as they were before
        // fill.
        table.restore(ctx(), saved);
        table.close(ctx());
    }
    // Signals stay blocked while the items are rebuilt and while display sets the index.
    const QSignalBlocker quiet(this);
    clear();
    for (const Entry& e : entries_)
        addItem(e.shown);
    display();
}

int DropList::find(const store::Value& value) const {
    const QString* text = std::get_if<QString>(&value);
    // A linear scan returns the first match. Two text values compare ignoring case, and any other
    // pair compares through store::toInteger. It returns -1 when nothing matches.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const store::Value& v = entries_[i].value;
        const QString* other = std::get_if<QString>(&v);
        // Text codes are keyed without regard to case, as the table's key finds them.
        const bool same = text && other ? text->compare(*other, Qt::CaseInsensitive) == 0
                                        : store::toInteger(v) == store::toInteger(value);
        if (same)
            return int(i);
    }
    return -1;
}

void DropList::display() {
    if (targetField_ < 0)
        return;
    const store::Value stored = ctx().state(target_).buffer->value(targetField_);
    // An empty stored value selects nothing and leaves the placeholder blank.
    const int at = store::isEmptyValue(stored) ? -1 : find(stored);
    const QSignalBlocker quiet(this);
    setCurrentIndex(at);
    // Not in the table: the value itself, so that no other record's entry seems chosen.
    setPlaceholderText(at < 0 && !store::isEmptyValue(stored) ? store::toText(stored) : QString());
}

void DropList::choose(int index) {
    if (index < 0 || index >= entryCount() || targetField_ < 0)
        return;
    store::Record& target = *ctx().state(target_).buffer;
    const store::FieldDef& def = tableObject(target_).def().fields.at(std::size_t(targetField_));
    // The entry's value is converted by storedValue for the target field's definition before it is
    // written.
    target.setValue(targetField_, store::storedValue(def, entries_[std::size_t(index)].value));
    {
        const QSignalBlocker quiet(this);
        setCurrentIndex(index);
    }
    emit chosen(index);
}

QString DropList::shownText() const {
    return currentIndex() >= 0 ? currentText() : placeholderText();
}

} // namespace orvalis
