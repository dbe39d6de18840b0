#include "components/Help.h"

#include "runtime/MessageService.h"

namespace orvalis {

void showHelp(const QString& topic) {
    showMessage(QStringLiteral("The help file with the topic %1 could not be found.").arg(topic),
                QStringLiteral("Help"), MessageIcon::Information);
}

} // namespace orvalis
