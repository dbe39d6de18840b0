#include "components/DatePicker.h"

#include "components/ProcedureCatalog.h"

namespace orvalis {

std::unique_ptr<DatePicker> makeDatePicker(Context& ctx, const QString& caption, qint32& date) {
    std::unique_ptr<WindowProcedure> made = ProcedureCatalog::instance().make(kDatePickerName, ctx);
    auto* picker = qobject_cast<DatePicker*>(made.get());
    if (!picker)
        return nullptr;
    picker->setTarget(caption, date);
    // The catalogue made a DatePicker; hand its ownership over as one.
    return std::unique_ptr<DatePicker>(static_cast<DatePicker*>(made.release()));
}

} // namespace orvalis
