#pragma once

#include "components/WindowProcedure.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace orvalis {

// A window that picks a date for a form's date field. The program registers one in the
// procedure catalog under kDatePickerName; a form finds it there, so no form needs to know
// which window it is.
class DatePicker : public WindowProcedure {
    Q_OBJECT
public:
    // The field the picker is for is the one that has the focus when it is made.
    DatePicker(Context& ctx, QString name, int category);

    // What to pick: the window's caption and the variable holding the day number it opens on and
    // receives on acceptance. Set before the call; `date` must outlive the picker.
    void setTarget(QString caption, qint32& date) {
        caption_ = std::move(caption);
        date_ = &date;
    }
    const QString& caption() const { return caption_; }
    // The field the picker opens next to; by default the one that had the focus when it was made.
    void setField(QWidget* field) { field_ = field; }

protected:
    qint32& date() { return date_ ? *date_ : spare_; }

    // Opens the window next to its field: below it, above it where the room below is too small,
    // beside it where neither fits; always wholly inside the frame (or the screen). The window
    // has no maximise button and refuses to be maximised. Call it once the window is open.
    void placeBesideField();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> field_;
    QString caption_;
    qint32* date_ = nullptr;
    qint32 spare_ = 0;
};

inline const QString kDatePickerName = QStringLiteral("Calendar");

// The registered date picker set to `caption` and `date`, or nullptr when none is registered.
std::unique_ptr<DatePicker> makeDatePicker(Context& ctx, const QString& caption, qint32& date);

} // namespace orvalis
