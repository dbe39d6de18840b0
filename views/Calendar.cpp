#include "views/Calendar.h"

#include "styling/StyleSettings.h"

namespace orvalis {

Calendar::Calendar(Context& ctx, QString caption, qint32& date)
    : WindowProcedure(ctx, QStringLiteral("Calendar"), CategoryLookup),
      caption_(std::move(caption)), date_(date) {}

void Calendar::buildWindow() {
    window()->setWindowTitle(caption_);
}

} // namespace orvalis
