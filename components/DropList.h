#pragma once

#include "data/Dictionary.h"
#include "runtime/Picture.h"
#include "store/Value.h"

#include <QComboBox>

#include <optional>
#include <vector>

namespace orvalis {

class Context;
class WindowProcedure;

// A drop-down list filled from a table: one entry per record, showing one of its fields, in a
// key's order or in the order the records were stored. Choosing an entry copies another field
// of that record into a field of the form's buffer (an employee's number into the project's
// leader). It shows the entry whose value the form's field holds; a value that no record has is
// shown as it stands, never as another record's entry.
//
// The list reads the table through its table object record by record in the key's order, up to
// kMaxEntries records (enough for every employee of a large firm, while a damaged or absurd
// register cannot stall the form), and puts the table's buffer and position back as they were
// afterwards.
class DropList : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 20000;

    // `source` is the table the entries come from; its buffer is never changed.
    DropList(WindowProcedure& procedure, TableId source, QWidget* parent = nullptr);

    // The order of the entries; without one, the order the records were stored in (for tables
    // numbered automatically, their first key's order).
    void setOrder(Key key) { order_ = key; }
    // The source field each entry shows, through `picture`.
    void setShownField(int field, const QString& picture);
    // On choice, `targetField` of `target`'s buffer := the record's `valueField`.
    void setChoice(int valueField, TableId target, int targetField);

    // Reads the entries (again) from the table.
    void fill();
    // Shows the entry that holds the target field's value, or that value itself.
    void display();
    // Chooses entry `index`, as the user does by picking it.
    void choose(int index);

    int entryCount() const { return int(entries_.size()); }
    // The text the list shows now (an entry, the stored value, or nothing).
    QString shownText() const;

signals:
    // The user chose an entry; the target field holds its value.
    void chosen(int index);

private:
    struct Entry {
        QString shown;
        store::Value value;
    };

    Context& ctx() const;
    int find(const store::Value& value) const;

    WindowProcedure& procedure_;
    TableId source_;
    std::optional<Key> order_;
    int shownField_ = 0;
    std::optional<Picture> picture_;
    int valueField_ = 0;
    TableId target_ = TableId::Project;
    int targetField_ = -1;
    std::vector<Entry> entries_;
};

} // namespace orvalis
