#pragma once

#include "components/WindowProcedure.h"
#include "data/Context.h"
#include "runtime/Picture.h"
#include "store/Result.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvalis {

class DropList;

// A window procedure that adds, changes, views or deletes one record of one table: the record
// in the table's buffer of the caller's Context.
//
// The request decides what it does. Insert (1): before the window opens the record is primed
// with the table's initial values (the relation object's begin insert, which may reserve the
// record's automatic number at once), then with the form's own values (primeRecord()). Change
// (2): the record the caller read is edited in place. Delete (3): after "Confirm Delete" the
// record is deleted through the relation object and the procedure ends without showing its
// window, with outcome 1 when the record went. View (6): nothing is written; OK only closes and
// the outcome is always 2.
//
// OK runs the accept-all pass (every bound control, in control order, is accepted once more; an
// empty required field, unreadable input or a failed field check stops it with the focus on that
// control), then inserts or changes the record through the relation object, whose failures are
// shown by the record layer while the form stays open. Cancel, or closing the window, writes
// nothing, gives back a reserved automatic number and, for a change or a view, puts the record
// back into the buffer as the caller passed it. A frame toolbar navigation button (3001,
// 3005 to 3010) saves as OK does and leaves the button in glo.NavRequest for the caller to move
// on with.
//
// A control the user has edited carries the dynamic property "touched"; the form takes its value
// when the focus leaves it (a picker that writes the field itself marks it touched as well).
class FormProcedure : public WindowProcedure {
    Q_OBJECT
public:
    FormProcedure(Context& ctx, QString name, TableId table);
    ~FormProcedure() override;

    TableId table() const { return table_; }
    bool viewOnly() const { return request() == ViewRecord; }
    // The OK button's accept-all pass is running (steps that must not run again then check it).
    bool acceptingAll() const { return acceptingAll_; }

    // Buffer to controls: every bound control and drop-down list shows the buffer's value again.
    void display();
    // The control has been edited and not yet taken into the buffer.
    bool touched(int control) const;

    // The buttons' actions, as a click on them runs them.
    void pressOk();
    void pressCancel();

    // Something typed or chosen since the form opened has not been saved.
    bool hasUnsavedChanges() const;

protected:
    // Set-up, in buildWindow(). The control must be registered already. `field` is the field's
    // number within the table's record, from 0.
    //
    // Binds an entry (QLineEdit), a PictureSpinBox or a multi-line text (QPlainTextEdit) to a
    // field of the table's buffer; entries and spin boxes show and read it through `picture`.
    void bindField(int control, int field, const QString& picture = {});
    // The dictionary's check of `field` runs when `control` is accepted in the accept-all pass.
    void checkField(int control, int field);
    // A drop-down list refreshed with the form.
    void addDropList(DropList* list);
    // A left double-click on the date control opens the date picker on `date` (a buffer field);
    // the form shows the buffer again once the picker has closed.
    void addCalendar(int control, const QString& caption, qint32& date);
    // The same for the date field `field` of the form's table.
    void addCalendar(int control, const QString& caption, int field);
    // The window titles of the requests; any other request leaves the title empty.
    void setRequestTitles(QString insert, QString change, QString view);
    // The buttons: OK completes, Cancel cancels, Help (and the toolbar's help) shows the topic.
    void setButtons(int ok, int cancel, int help, QString helpTopic);
    // Fields whose values the caller set before an insert (a range, a parent's number); they
    // survive the table's initial values.
    void keepOnInsert(std::vector<int> fields) { keptOnInsert_ = std::move(fields); }

    // Steps a form may add.
    // After the table's initial values on insert.
    virtual void primeRecord() {}
    // A control was accepted (left after editing, or in the accept-all pass); false stops the
    // pass with the focus on it.
    virtual bool acceptControl(int control) {
        (void)control;
        return true;
    }
    // The date picker for addCalendar(); by default the one registered in the procedure catalog.
    virtual std::unique_ptr<WindowProcedure> makeCalendar(const QString& caption, qint32& date);

    // The form's own checks when OK or a toolbar save is pressed, before the accept-all pass;
    // false abandons the save with the form left open.
    virtual bool readyToSave() { return true; }
    // Writes the record through the relation object as the request asks: insert, change or
    // delete (after "Confirm Delete"). A form whose write moves other records overrides it to
    // make them together.
    virtual store::Status storeRecord();

    // Takes every touched control's value into the buffer (before the buffer is worked on).
    void acceptTouched();
    // Brings the control forward (its tab) and gives it the focus.
    void focusControl(int control);

    // What the form shows now counts as unchanged (after opened() has completed the record).
    void rememberShown();

    // Opens the form's table through its relation object, and the other declared tables; a form
    // that opens more calls this too.
    bool openTables() override;
    void closeTables() override;
    bool takeRequest() override;
    // A declared form: the window built, its fields bound with their pictures and checks, its
    // drop-down lists and date pickers set up, its titles and buttons taken from the declaration.
    void buildWindow() override;
    void opened() override;
    void takeAccepted(int control) override;
    // Closing by the close box (or with the program) while changes are unsaved asks "Save
    // changes?": Yes saves (staying open if the save fails), No drops them, Cancel stays open.
    bool closing() override;
    // Enter presses OK (a memo keeps it for new lines; a focused button presses itself); Esc
    // presses Cancel.
    bool takeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        int control = 0;
        int field = -1;
        std::optional<Picture> picture;
        bool checked = false;
    };
    struct DatePicker {
        int control = 0;
        QString caption;
        qint32* date = nullptr;
        int field = -1; // when date is null
    };

    Binding* binding(int control);
    void markTouched(int control, bool on);
    // Control to buffer; false when the typed value cannot be read, with a message when `tell`
    // (else a beep), the control left as typed and touched.
    bool takeValue(const Binding& b, bool tell = true);
    void showValue(const Binding& b);
    bool acceptAll();
    // The focused control, edited and not yet taken, is accepted as leaving it accepts it (its
    // lookups included); false when that refused it.
    bool acceptFocused();
    // The focused control accepted, the form's own checks, accept-all, then the write; true when
    // stored. Every way out of the form that saves goes through here.
    bool store();
    void save(qint32 nav);
    void openPicker(const DatePicker& picker);

    TableId table_;
    std::vector<Binding> bindings_;
    std::vector<DropList*> dropLists_;
    std::vector<DatePicker> pickers_;
    std::vector<int> keptOnInsert_;
    std::vector<store::Value> asCalled_; // the buffer as the caller passed it (change, view)
    QString titles_[3];
    int ok_ = 0, cancel_ = 0, help_ = 0;
    QString helpTopic_;
    bool acceptingAll_ = false;
    bool taking_ = false;
    bool leaving_ = false;            // OK or Cancel decided how the form ends
    std::vector<store::Value> shown_; // the buffer as rememberShown() found it
    qint32 pickedDate_ = 0;
};

} // namespace orvalis
