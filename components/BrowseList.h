#pragma once

#include "data/Context.h"
#include "data/Dictionary.h"
#include "data/KeyWalker.h"
#include "runtime/Picture.h"
#include "store/TableState.h"
#include "store/Value.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollBar;
class QTableView;

namespace orvalis {

class BrowseEditor;
class BrowseListView;
class BrowsePageModel;
class UpdateHook;
class WindowProcedure;

// One column of a browse list.
struct BrowseColumn {
    QString header;
    int field = -1; // field number in the list's table; -1 for a computed column
    // A computed column's value, taken while the row's record is in the buffer.
    std::function<store::Value(const Context&)> compute;
    int width = 40; // dialog units
    Qt::Alignment alignment = Qt::AlignLeft;
    int indent = 0; // dialog units from the side the value is aligned to
    Qt::Alignment headerAlignment = Qt::AlignLeft;
    QString picture = QStringLiteral("s20");
    bool resizable = true;
    // In-place editing: field columns are edited unless `editable` is false. With `dropItems`
    // the editor is a drop-down list of those items, storing the matching entry of
    // `dropValues` (the item's own text when there are none).
    bool editable = true;
    QStringList dropItems;
    QStringList dropValues;
};

// One sort order of a browse list: the key it reads, its one-keystroke locator and its range.
struct BrowseOrder {
    Key key;
    int locatorField = -1;   // field number of the locator, a component of the key; -1: none
    int rangeComponents = 0; // leading key components the range limit holds fixed
    // The values of those components, taken each time the list is reset (for example the
    // project in the Project buffer for the tasks of one project).
    std::function<store::Values(const Context&)> range;
};

// A page window over one key order of one table: a view over a KeyWalker. It holds only the rows
// on screen and asks the walker for the others, so opening, paging, scrolling and locating read
// the same few records whatever the size of the table. The highlighted row's record is in the
// table's buffer (read by its position) whenever the highlight moves or the list is read again;
// a page read again only because the list's height changed leaves the buffer alone.
//
// The list acts on its own keys and mouse (Insert, Delete, Ctrl+Enter and double-click change
// or select, Enter presses the window's default button, arrows and page keys move, Tab and
// Shift+Tab leave the list for the window's next and previous control, a typed character
// locates, right click shows the context menu), on its buttons, and on the frame toolbar's
// accepted events that its window passes to takeAccepted(). Updates either call an update
// procedure through the window's update hook, or edit the highlighted row in place; closing the
// window with typing in an open edit asks "Save changes?" first. Rows are as tall as a line of
// the list's font.
//
// The list belongs to a window procedure and is made in its buildWindow(); open() after the
// window is shown fills the first page.
class BrowseList : public QFrame {
    Q_OBJECT
public:
    enum class Action { Insert, Change, Delete, Select };

    BrowseList(WindowProcedure& procedure, TableId table, QWidget* parent = nullptr);
    ~BrowseList() override;

    // Set-up, before open().
    void addColumn(BrowseColumn column);
    // Returns the order's index; the first order added is in force until setOrder().
    int addOrder(BrowseOrder order);
    // Rows whose record fails the filter are not listed.
    void setFilter(std::function<bool(const Context&)> filter);
    // The window's (usually hidden) update buttons and its select button, by control number
    // (0 for none). The list presses them itself, enables them while they apply and hides and
    // disables the select button outside selection mode.
    void setUpdateButtons(int insertButton, int changeButton, int deleteButton);
    void setSelectButton(int selectButton);
    // Insert, change and delete call procedure `number` through `hook`.
    void setUpdateProcedure(UpdateHook* hook, int number);
    // Insert and change edit the row in place; delete asks and deletes.
    void setEditInPlace(bool on);
    // Runs after a new record is primed (buffer cleared, initial values, range fields set).
    void setPrimeRecord(std::function<void(Context&)> prime);

    // Takes the window's request (view: no insert, change or delete; select: selection mode),
    // remembers the buffer and position for a selection that ends without a choice, and reads
    // the first page.
    void open();
    // Puts the table's buffer and position back as they were at open().
    void restoreBuffer();
    bool selecting() const { return selecting_; }

    // A frame toolbar button (3001..3011) passed on by the window; true when the list took it.
    bool takeAccepted(int control);

    // Moving.
    void setOrder(int index);
    int order() const { return order_; }
    // Reads the page again in the order in force, keeping the highlighted record.
    void resetList();
    void first();
    void last();
    void pageDown();
    void pageUp();
    void nextRecord();
    void previousRecord();
    // The first row whose locator field is at or after `text` (no locator: nothing happens).
    void locate(const QString& text);
    // What the user types while the list has the keyboard: each character adds to the text
    // typed so far, which a pause of a second forgets, and the list locates on all of it (in a
    // number order on the number its digits make). Backspace takes the last character back.
    void typeToLocate(QChar typed);
    void eraseTyped();
    // Forgets the typed text (the user moved otherwise).
    void forgetTyped() { typed_.clear(); }
    QString typed() const { return typed_; }
    // Reads the page around the record at `position` and highlights it.
    void positionOn(const QString& position);
    // Highlights a row of the page.
    void highlight(int row);

    // Actions.
    bool offers(Action action) const;
    void ask(Action action);
    // Reads the highlighted row's record into the buffer; false when the list is empty.
    bool updateBuffer();

    // What the list shows.
    int rows() const;
    int highlighted() const { return highlighted_; }
    QString text(int row, int column) const;
    QString positionOf(int row) const;
    int pageSize() const;
    // The walker the list reads its pages through (null before open()); others may walk the
    // same order, range and filter with it. Its calls leave the buffer as they found it.
    KeyWalker* walker() const { return walker_.get(); }
    bool atStart() const { return atStart_; }
    bool atEnd() const { return atEnd_; }
    QTableView* view() const;
    QScrollBar* scrollBar() const { return scrollBar_; }
    QMenu* contextMenu() const { return menu_; }
    // Shows the context menu (right click) at a point of the list.
    void showContextMenu(const QPoint& at);
    bool editing() const;
    BrowseEditor* editor() const { return editor_; }
    // Settles an open in-place edit before its window closes: an edit with nothing typed ends;
    // otherwise "Save changes?" Yes saves (true unless the save is refused), No drops the
    // typing, Cancel keeps the edit (false). The list asks this itself when its window closes.
    bool endEdit();

    TableId table() const { return table_; }
    Context& ctx() const;
    WindowProcedure& procedure() const { return procedure_; }
    const std::vector<BrowseColumn>& columns() const { return columns_; }

signals:
    void highlightMoved();
    void listRead();

protected:
    // The page follows the height of the list's viewport, which a list on a hidden tab only
    // learns when the tab is first shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class BrowseListView;
    friend class BrowseEditor;

    struct PageRow {
        WalkedRecord record;
        QStringList display;
    };
    // Whether reading a page puts the highlighted row's record into the buffer: always (the
    // user moved, the list was read again), or only when another record is highlighted now.
    enum class Load { Always, IfMoved };

    const BrowseOrder& currentOrder() const { return orders_.at(std::size_t(order_)); }
    // The walker takes the order in force, its range (read from the buffers now) and the filter.
    void takeRange();
    PageRow capture(WalkedRecord record) const;
    std::vector<PageRow> rowsOf(std::vector<WalkedRecord> records) const;
    void fillFromStart();
    void fillFromEnd();
    void fillAround(const QString& position, int screenRow, Load load = Load::Always);
    void showPage(std::vector<PageRow> rows, int highlighted, Load load = Load::Always);
    void updateButtons();
    void updateThumb();
    void fitRows();
    void scrollTo(double fraction);
    void scrollAction(int action);
    void pressDefaultButton();
    void afterUpdate(Action action, int response);
    void followNavRequest(Action action, qint32 nav);
    void callUpdate(Action action);
    void deleteInPlace();
    // Primes a new record: false when the table refused to start one (it has said why).
    bool primeNewRecord();
    // The in-place edit has ended: read the page again on the saved record (or where it was).
    void finishEdit(const QString& position);
    void addBlankRow(int at);
    int keyComponentOf(int field) const;

    WindowProcedure& procedure_;
    QPointer<WindowProcedure> alive_; // the procedure, null once it has gone
    QPointer<QWidget> window_;        // its window, watched for closing once the list is open
    TableId table_;
    std::vector<BrowseColumn> columns_;
    std::vector<std::optional<Picture>> pictures_;
    std::vector<BrowseOrder> orders_;
    int order_ = 0;
    std::function<bool(const Context&)> filter_;
    std::function<void(Context&)> prime_;
    std::unique_ptr<KeyWalker> walker_; // made at open(), on the order in force
    int insertButton_ = 0, changeButton_ = 0, deleteButton_ = 0, selectButton_ = 0;
    UpdateHook* hook_ = nullptr;
    int updateNumber_ = 0;
    bool editInPlace_ = false;
    bool opened_ = false;
    bool selecting_ = false;
    bool viewOnly_ = false;
    std::optional<store::Snapshot> saved_;

    std::vector<PageRow> page_;
    int highlighted_ = -1;
    bool atStart_ = true;
    bool atEnd_ = true;
    bool movingHighlight_ = false;

    BrowseListView* view_ = nullptr;
    BrowsePageModel* model_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    QPointer<QMenu> menu_;
    BrowseEditor* editor_ = nullptr;
    int lastPageSize_ = 0;
    QString typed_; // the locator's text typed so far
    QElapsedTimer typedAt_;
};

} // namespace orvalis
