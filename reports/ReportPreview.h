#pragma once

#include "components/WindowProcedure.h"
#include "reporting/ReportPage.h"

#include <memory>

class QPrinter;
class QPrintPreviewWidget;

namespace orvalis {

// The print preview of a report's pages: the pages at a zoom the user chooses (in and out,
// page width, whole page), page by page; Print... (the platform's print dialog, then the program's
// printer) and Save as PDF.... Its place is kept under "ReportPreview".
class ReportPreview : public WindowProcedure {
    Q_OBJECT
public:
    ReportPreview(Context& ctx, std::shared_ptr<const KeptPages> pages, QString title,
                  bool maximized = false);
    ~ReportPreview() override;

    // Writes the pages to a PDF file; false (and the file as it was) when it cannot be written.
    bool saveAsPdf(const QString& fileName) const;
    int pageCount() const;
    int currentPage() const;

protected:
    void buildWindow() override;
    void opened() override;
    void takeAccepted(int control) override;

private:
    void paintOn(QPrinter* printer) const;
    void showPage();
    void print();
    void askForPdf();

    std::shared_ptr<const KeptPages> pages_;
    QString title_;
    bool maximized_;
    std::unique_ptr<QPrinter> screenPrinter_;
    QPrintPreviewWidget* view_ = nullptr;
    int first_ = 0, previous_ = 0, next_ = 0, last_ = 0, zoomIn_ = 0, zoomOut_ = 0, fitWidth_ = 0,
        wholePage_ = 0, print_ = 0, pdf_ = 0, close_ = 0, pageText_ = 0;
};

} // namespace orvalis
