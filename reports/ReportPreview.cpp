/*
 * Shows kept report pages in a preview window with paging, zoom, printing and PDF export.
 * buildWindow creates a row of buttons whose control numbers are stored in fields and handled by
 * takeAccepted. It adds keyboard shortcuts that take the same path, and a QPrintPreviewWidget
 * driven by a screen-resolution QPrinter sized to the pages. The widget calls paintOn whenever it
 * needs its preview pages and tells showPage when its preview changes, keeping the "Page n of m"
 * label current. Printing and PDF saving both call the pages' own print on another paint device.
 */
#include "reports/ReportPreview.h"

#include "components/Help.h"
#include "components/PrinterSetup.h"
#include "components/WindowButton.h"
#include "runtime/IniFile.h"
#include "runtime/MessageService.h"
#include "runtime/Paths.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QVBoxLayout>

#include <optional>

namespace orvalis {

ReportPreview::ReportPreview(Context& ctx, std::shared_ptr<const KeptPages> pages, QString title,
                             bool maximized)
    : WindowProcedure(ctx, QStringLiteral("ReportPreview"), CategoryViewer),
      pages_(std::move(pages)), title_(std::move(title)), maximized_(maximized) {}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const {
    return int(pages_->pages().size());
}

int ReportPreview::currentPage() const {
    // Before buildWindow creates the view, this gives 0.
    return view_ ? view_->currentPage() : 0;
}

// Full-page mode puts the origin at the paper's corner rather than inside the printer margins.
void ReportPreview::paintOn(QPrinter* printer) const {
    printer->setFullPage(true);
    pages_->print(*printer);
}

void ReportPreview::buildWindow() {
    QWidget* w = window();
    w->setWindowTitle(QStringLiteral("Print Preview - %1").arg(title_));
    WindowControls& c = controls();

    struct Button {
        int* number;
        const char* label;
        const char* text;
        std::optional<QStyle::StandardPixmap> icon;
        const char* tip;
    };
    // Table order is the bar's order. The page label follows Last, and a stretch after Whole page
    // pushes Print, PDF and Close to the right edge.
    const Button buttons[] = {
        {&first_, "?FIRSTPAGE", "&First", QStyle::SP_MediaSkipBackward, "First page"},
        {&previous_, "?PREVIOUSPAGE", "&Previous", QStyle::SP_ArrowLeft, "Previous page (Page Up)"},
        {&next_, "?NEXTPAGE", "&Next", QStyle::SP_ArrowRight, "Next page (Page Down)"},
        {&last_, "?LASTPAGE", "&Last", QStyle::SP_MediaSkipForward, "Last page"},
        {&zoomIn_, "?ZOOMIN", "Zoom &in", {}, "Larger (Ctrl++)"},
        {&zoomOut_, "?ZOOMOUT", "Zoom &out", {}, "Smaller (Ctrl+-)"},
        {&fitWidth_, "?PAGEWIDTH", "Page &width", {}, "As wide as the window"},
        {&wholePage_, "?WHOLEPAGE", "W&hole page", {}, "A whole page in the window"},
        {&print_, "?PRINT", "P&rint...", QStyle::SP_DialogOkButton, "Print the report"},
        {&pdf_, "?SAVEPDF", "&Save as PDF...", QStyle::SP_DialogSaveButton,
         "Save the report as a PDF file"},
        {&close_, "?CLOSE", "&Close", QStyle::SP_DialogCloseButton, "Close the preview"},
    };
    auto* bar = new QHBoxLayout;
    for (const Button& b : buttons) {
        QPushButton* button =
            addWindowButton(c, QString::fromLatin1(b.label), QString::fromLatin1(b.text), b.icon);
        button->setToolTip(QString::fromLatin1(b.tip));
        *b.number = c.number(button);
        acceptOnClick(*b.number);
        bar->addWidget(button);
        if (b.number == &last_) {
            auto* page = c.create<QLabel>(ControlKind::String, QStringLiteral("?PAGETEXT"));
            pageText_ = c.number(page);
            bar->addWidget(page);
        }
        if (b.number == &wholePage_)
            bar->addStretch();
    }

    screenPrinter_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    // Page sizes are divided by 1000 to give inches, the unit QPageSize is told to use.
    screenPrinter_->setPageSize(QPageSize(
        QSizeF(pages_->pageWidth() / 1000, pages_->pageHeight() / 1000), QPageSize::Inch));
    view_ = new QPrintPreviewWidget(screenPrinter_.get(), w);
    view_->setObjectName(QStringLiteral("?PREVIEW"));
    view_->setAccessibleName(QStringLiteral("Pages"));
    c.add(ControlKind::Region, view_, QStringLiteral("?PREVIEW"));
    connect(view_, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintOn);
    connect(view_, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::showPage);

    auto* layout = new QVBoxLayout(w);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);
    w->resize(900, 700);

    // Shortcuts go through takeAccepted exactly like the buttons, so the page label is refreshed
    // after each one.
    const auto key = [&](QKeySequence sequence, int control) {
        auto* shortcut = new QShortcut(sequence, w);
        connect(shortcut, &QShortcut::activated, this, [this, control] { takeAccepted(control); });
    };
    key(QKeySequence(Qt::Key_PageDown), next_);
    key(QKeySequence(Qt::Key_PageUp), previous_);
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), first_);
    key(QKeySequence(Qt::CTRL | Qt::Key_End), last_);
    // Home and End repeat the Ctrl+Home and Ctrl+End moves, going to the first and last page.
    key(QKeySequence(Qt::Key_Home), first_);
    key(QKeySequence(Qt::Key_End), last_);
    key(QKeySequence::ZoomIn, zoomIn_);
    key(QKeySequence::ZoomOut, zoomOut_);
    key(QKeySequence(Qt::Key_Escape), close_);
    key(QKeySequence::Print, print_);
    auto* help = new QShortcut(QKeySequence::HelpContents, w);
    connect(help, &QShortcut::activated, this, [] { showHelp(QStringLiteral("~ReportPreview")); });
}

void ReportPreview::opened() {
    window()->setWindowTitle(QStringLiteral("Print Preview - %1").arg(title_));
    // The first time a size that shows a page; later the size it was left at.
    if (!IniFile(Paths::projectIni()).hasKey(name(), QStringLiteral("Maximize"))) {
        // In an MDI area the subwindow frame is resized, limited to its parent's size. For
        // example, an area of 1000 by 600 caps the 1100 by 700 request at 1000 by 600.
        QWidget* frame = subWindow() ? static_cast<QWidget*>(subWindow()) : window();
        QSize size(1100, 700);
        if (QWidget* area = frame->parentWidget())
            size = size.boundedTo(area->size());
        frame->resize(size);
    }
    // The view is fitted to its width on every opening, whatever zoom was last used.
    view_->fitToWidth();
    if (maximized_) {
        if (QMdiSubWindow* sub = subWindow())
            sub->showMaximized();
        else
            window()->showMaximized();
    }
    view_->setFocus();
    showPage();
}

void ReportPreview::showPage() {
    if (auto* text = controls().widget<QLabel>(pageText_))
        text->setText(QStringLiteral("Page %1 of %2").arg(currentPage()).arg(pageCount()));
}

// Pages count from 1. Previous stops at 1 and Next stops at pageCount(). An unknown control
// returns before showPage runs.
void ReportPreview::takeAccepted(int control) {
    if (control == first_)
        view_->setCurrentPage(1);
    else if (control == previous_)
        view_->setCurrentPage(std::max(1, currentPage() - 1));
    else if (control == next_)
        view_->setCurrentPage(std::min(pageCount(), currentPage() + 1));
    else if (control == last_)
        view_->setCurrentPage(pageCount());
    else if (control == zoomIn_)
        view_->zoomIn();
    else if (control == zoomOut_)
        view_->zoomOut();
    else if (control == fitWidth_)
        view_->fitToWidth();
    else if (control == wholePage_)
        view_->fitInView();
    else if (control == print_)
        print();
    else if (control == pdf_)
        askForPdf();
    else if (control == close_)
        closeWindow();
    else
        return;
    showPage();
}

// The dialog works on the program's shared printer and deletes itself when closed. Without a
// chosen page range, 0 is passed for both ends.
void ReportPreview::print() {
    QPrinter& printer = programPrinter();
    auto* dialog = new QPrintDialog(&printer, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinMax(1, pageCount());
    connect(dialog, &QDialog::accepted, this, [this, &printer, dialog] {
        const bool range = dialog->printRange() == QAbstractPrintDialog::PageRange;
        printer.setFullPage(true);
        if (!pages_->print(printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0))
            MessageService::current().show(
                {.title = QStringLiteral("Print"),
                 .text = QStringLiteral("The report could not be printed on %1.")
                             .arg(printer.printerName()),
                 .icon = MessageIcon::Warning});
    });
    dialog->open();
}

// The dialog opens without blocking, and the file is written only when a name is chosen.
void ReportPreview::askForPdf() {
    auto* dialog = new QFileDialog(window(), QStringLiteral("Save as PDF"), QString(),
                                   QStringLiteral("PDF files (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) {
        if (!saveAsPdf(file))
            MessageService::current().show(
                {.title = QStringLiteral("Save as PDF"),
                 .text = QStringLiteral("The report could not be written to %1.").arg(file),
                 .icon = MessageIcon::Warning});
    });
    dialog->open();
}

// QSaveFile writes to a temporary file and replaces the target only on commit. cancelWriting after
// a failed print leaves any existing file as it was. The writer is destroyed inside the inner
// block, before commit, so all of its output is already in the file when it is committed.
bool ReportPreview::saveAsPdf(const QString& fileName) const {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool written = false;
    {
        QPdfWriter writer(&file);
        writer.setTitle(title_);
        writer.setCreator(QStringLiteral("Orvalis"));
        written = pages_->print(writer);
    }
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace orvalis
