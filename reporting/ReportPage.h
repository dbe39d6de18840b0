#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace orvalis {

// One thing drawn on a report page, in thousandths of an inch from the paper's top left corner.
struct DrawOp {
    enum class Kind { Text, Rect, Line, Ellipse };
    Kind kind = Kind::Text;
    QRectF at;
    QString text;
    QFont font; // a pixel-sized font: pixels are thousandths of an inch
    QColor pen; // invalid: no frame (shapes)
    QColor fill;
    int flags = 0; // Qt::AlignmentFlag | Qt::TextFlag for text
};

struct ReportPage {
    std::vector<DrawOp> ops;
};

// Draws a page with the painter's origin at the paper's corner; `scale` is the device's pixels
// per thousandth of an inch.
void paintPage(QPainter& painter, const ReportPage& page, qreal scale);

// Where finished pages go: straight onto a device, or kept for the preview.
class PageSink {
public:
    virtual ~PageSink() = default;
    // Takes one finished page; false when it could not be printed (the run then stops).
    virtual bool takePage(ReportPage&& page) = 0;
};

// Prints each page onto a paged device as it is finished (a PDF file, a printer), keeping none.
// The device's page is set to the report's paper size with no margins before the first page.
class DevicePages final : public PageSink {
public:
    DevicePages(QPagedPaintDevice& device, qreal pageWidth, qreal pageHeight);
    ~DevicePages() override;
    DevicePages(const DevicePages&) = delete;
    DevicePages& operator=(const DevicePages&) = delete;

    bool takePage(ReportPage&& page) override { return paint(page); }
    bool paint(const ReportPage& page);
    // Ends the painting (the device writes its file); false when the device failed.
    bool end();
    int pages() const { return pages_; }

private:
    QPagedPaintDevice& device_;
    QPainter* painter_ = nullptr;
    int pages_ = 0;
    bool failed_ = false;
};

// Keeps every page, for the preview, which draws them at any size and prints them again.
class KeptPages final : public PageSink {
public:
    KeptPages(qreal pageWidth, qreal pageHeight) : width_(pageWidth), height_(pageHeight) {}
    bool takePage(ReportPage&& page) override {
        pages_.push_back(std::move(page));
        return true;
    }
    const std::vector<ReportPage>& pages() const { return pages_; }
    qreal pageWidth() const { return width_; }
    qreal pageHeight() const { return height_; }
    void clear() { pages_.clear(); }
    // Prints the pages `from` to `to` (counted from 1, both included; 0 for all) onto a device;
    // false when the device could not be painted on.
    bool print(QPagedPaintDevice& device, int from = 0, int to = 0) const;

private:
    std::vector<ReportPage> pages_;
    qreal width_;
    qreal height_;
};

} // namespace orvalis
