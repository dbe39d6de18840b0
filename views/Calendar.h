#pragma once

#include "components/DatePicker.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QComboBox;

namespace orvalis {

// The date picker a form opens on a double-click in one of its date fields. It opens on the
// field's date when that is a date, on today when the field has none. The caller waits
// (its window disabled) until the picker closes. On acceptance the chosen day number is written to
// the caller's date variable; otherwise the variable keeps its value. Before the picker's window
// opens, the control that was current in the caller's window is marked as touched (its "touched"
// property set to true) so that the caller's form treats the field as edited even on a cancel.
class Calendar : public DatePicker {
    Q_OBJECT
public:
    // `date` is the caller's variable (a day number); it must outlive the picker.
    Calendar(Context& ctx, QString caption, qint32& date);
    // The picker as the procedure catalog makes it; the caller sets its target.
    explicit Calendar(Context& ctx);

    // 1 when a date was accepted, 0 when cancelled or shut down by the program, otherwise the
    // selected day number.
    int result() const { return result_; }

protected:
    void buildWindow() override;
    void opened() override;
    void takeAccepted(int control) override;
    bool closing() override;
    bool takeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kCells = 42; // six weeks of seven days, Sunday first

    void buildButtons();
    void buildGrid();
    void fillYearList();
    void fillMonthList();

    // Makes `day` the selected date and shows its month; a value that is not a date (a step
    // before 1 January 1801, the year "0000" of the list) leaves everything as it was.
    void select(std::optional<qint32> day);
    void stepMonths(int months);
    void rebuild();
    void markCell(int cell);
    void unmarkCell();
    void showSelection();
    void takeGridClick(const QPoint& windowPos, bool doubleClick);
    void accept();

    // The cell (1 to 42) whose click area holds the window position, or 0.
    int cellAt(const QPoint& windowPos) const;
    // Top left of a cell (1 to 42), in dialog units of the window.
    QPoint cellOrigin(int cell) const;
    int cellControl(int cell) const { return firstCell_ + cell - 1; }

    int result_ = 0;
    bool decided_ = false; // OK or Cancel has set the result

    // The picker's state.
    qint32 selected_ = 0;
    qint32 firstDay_ = 0;
    int firstDow_ = 1; // 1 Sunday ... 7 Saturday
    qint32 lastDay_ = 0;
    int scrollYear_ = 0;
    int scrollMonth_ = 0;
    std::array<QString, kCells> locDay_;
    int selectedCell_ = 0;      // 0: none marked
    qint32 unmarkedColor_ = -1; // the marked cell's own text colour
    qint32 markedColor_ = -1;   // the colour it shows while marked
    QStringList years_;

    // Where the grid lies, in dialog units.
    QPoint gridOrigin_;

    // Control numbers.
    int ok_ = 0;
    int cancel_ = 0;
    int previousYear_ = 0;
    int nextYear_ = 0;
    int previousMonth_ = 0;
    int nextMonth_ = 0;
    int previousWeek_ = 0;
    int nextWeek_ = 0;
    int previousDay_ = 0;
    int nextDay_ = 0;
    int today_ = 0;
    int firstCell_ = 0;
    int ellipse_ = 0;
    int lastDate_ = 0;
    QPointer<QComboBox> dropYear_;
    QPointer<QComboBox> dropMonth_;
    QPointer<QWidget> datesRegion_;
};

} // namespace orvalis
