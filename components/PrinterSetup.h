#pragma once

class QPrinter;
class QWidget;

namespace orvalis {

// The printer the program's reports print on, as the user last set it up.
QPrinter& programPrinter();

// Shows the printer set-up dialog for the program's printer over `parent`; returns at once, and
// the choice takes effect when the user confirms it.
void showPrinterSetup(QWidget* parent);

} // namespace orvalis
