#pragma once

#include "components/WindowProcedure.h"

#include <QPointer>
#include <QString>

namespace orvalis {

// The date picker a form opens on a double-click in one of its date fields. The caller waits
// (its window disabled) until the picker closes. On acceptance the chosen day number is written to
// the caller's date variable; otherwise the variable keeps its value. Before the picker's window
// opens, the control that was current in the caller's window is marked as touched (its "touched"
// property set to true) so that the caller's form treats the field as edited even on a cancel.
class Calendar : public WindowProcedure {
    Q_OBJECT
public:
    // `date` is the caller's variable (a day number); it must outlive the picker.
    Calendar(Context& ctx, QString caption, qint32& date);

    // 1 when a date was accepted, 0 when cancelled or shut down by the program, otherwise the
    // selected day number.
    int result() const { return result_; }

protected:
    void buildWindow() override;

private:
    QString caption_;
    qint32& date_;
    int result_ = 0;
};

} // namespace orvalis
