#pragma once

namespace orvalis {

// Makes message boxes on the screen, application-modal, the message service in force whenever no
// other is installed. The program calls it once its QApplication exists.
void useScreenMessages();

} // namespace orvalis
