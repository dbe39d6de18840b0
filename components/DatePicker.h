#pragma once

#include "components/WindowProcedure.h"

#include <QString>

#include <memory>

namespace orvalis {

// A window that picks a date for a form's date field. The program registers one in the
// procedure catalog under kDatePickerName; a form finds it there, so no form needs to know
// which window it is.
class DatePicker : public WindowProcedure {
    Q_OBJECT
public:
    DatePicker(Context& ctx, QString name, int category)
        : WindowProcedure(ctx, std::move(name), category) {}

    // What to pick: the window's caption and the variable holding the day number it opens on and
    // receives on acceptance. Set before the call; `date` must outlive the picker.
    void setTarget(QString caption, qint32& date) {
        caption_ = std::move(caption);
        date_ = &date;
    }
    const QString& caption() const { return caption_; }

protected:
    qint32& date() { return date_ ? *date_ : spare_; }

private:
    QString caption_;
    qint32* date_ = nullptr;
    qint32 spare_ = 0;
};

inline const QString kDatePickerName = QStringLiteral("Calendar");

// The registered date picker set to `caption` and `date`, or nullptr when none is registered.
std::unique_ptr<DatePicker> makeDatePicker(Context& ctx, const QString& caption, qint32& date);

} // namespace orvalis
