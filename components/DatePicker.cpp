#include "components/DatePicker.h"

#include "components/ProcedureCatalog.h"

namespace orvalis {

std::unique_ptr<DatePicker> makeDatePicker(Context& ctx, const QString& caption, qint32& date) {
    std::unique_ptr<WindowProcedure> made = ProcedureCatalog::instance().make(kDatePickerName, ctx);
    auto* picker = qobject_cast<DatePicker*>(made.get());
    if (!picker)
        return nullptr;
    made.release();
    picker->setTarget(caption, date);
    return std::unique_ptr<DatePicker>(picker);
}

} // namespace orvalis
