#include "components/PrinterSetup.h"

#include <QPrintDialog>
#include <QPrinter>

namespace orvalis {

QPrinter& programPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void showPrinterSetup(QWidget* parent) {
    auto* dialog = new QPrintDialog(&programPrinter(), parent);
    dialog->setWindowTitle(QStringLiteral("Print Setup"));
    dialog->setOption(QAbstractPrintDialog::PrintToFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Confirming updates the printer; nothing is printed from here.
    dialog->open();
}

} // namespace orvalis
