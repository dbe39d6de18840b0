#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace orvalis {

class BrowseList;

// Edits one row of a browse list where it stands: an editor laid over each editable column of
// the row (an entry, or a drop-down list of fixed items), filled from the record in the table's
// buffer. Tab and Shift+Tab move between the editors, Enter saves the row through the table's
// writes, Esc abandons it. A save that is refused (a bad entry, a duplicate key) leaves the row
// in edit with the message shown; a saved or abandoned row ends the edit and the list reads its
// page again.
class BrowseEditor : public QObject {
    Q_OBJECT
public:
    explicit BrowseEditor(BrowseList& list);

    bool active() const { return active_; }
    // An editor holds something other than it showed when the edit began.
    bool changed() const;
    bool inserting() const { return inserting_; }
    int row() const { return row_; }
    // The editor over `column`, or nullptr when the column has none or no edit is open.
    QWidget* editor(int column) const;
    // The column whose editor has the focus, or -1.
    int currentColumn() const;

    // Opens the editors over the highlighted row (change) or over a new blank row in its place
    // (insert: the record is primed first). The record to edit is in the buffer.
    void begin(bool inserting);
    // Takes the editors' values into the buffer and writes the record; true when it was written.
    bool save();
    // Ends the edit without writing.
    void abandon();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void focusNext(int step);
    void close();
    static QString shownValue(const QWidget* editor);

    BrowseList& list_;
    bool active_ = false;
    bool inserting_ = false;
    int row_ = -1;
    std::vector<QPointer<QWidget>> editors_; // one per column, null where there is none
    std::vector<QString> shown_;             // what each editor showed when the edit began
};

} // namespace orvalis
