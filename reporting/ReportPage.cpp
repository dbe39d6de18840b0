/*
 * Replays recorded draw operations onto a painter, and sends finished pages to a paged device or
 * keeps them for the preview. paintPage scales thousandths of an inch to device pixels and draws
 * each operation in order. DevicePages sets the paper, opens its painter on the first page and
 * calls newPage before each later page; after the first failure it refuses every page.
 * KeptPages::print replays a chosen range of stored pages through a DevicePages.
 */
#include "reporting/ReportPage.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace orvalis {

void paintPage(QPainter& painter, const ReportPage& page, qreal scale) {
    painter.save();
    // Example: at 600 logical dpi the scale is 0.6 pixels per thousandth of an inch.
    painter.scale(scale, scale);
    for (const DrawOp& op : page.ops) {
        switch (op.kind) {
        case DrawOp::Kind::Text:
            painter.setFont(op.font);
            painter.setPen(op.pen);
            painter.drawText(op.at, op.flags, op.text);
            break;
        case DrawOp::Kind::Rect:
        case DrawOp::Kind::Ellipse: {
            // A width of 10 in report units is one hundredth of an inch at any resolution.
            QPen pen = op.pen.isValid() ? QPen(op.pen, 10) : QPen(Qt::NoPen);
            painter.setPen(pen);
            painter.setBrush(op.fill.isValid() ? QBrush(op.fill) : QBrush(Qt::NoBrush));
            if (op.kind == DrawOp::Kind::Rect)
                painter.drawRect(op.at);
            else
                painter.drawEllipse(op.at);
            break;
        }
        case DrawOp::Kind::Line:
            painter.setPen(QPen(op.pen, 10));
            painter.drawLine(op.at.topLeft(), op.at.bottomRight());
            break;
        }
    }
    // Leaves the caller's painter state as it was before the page.
    painter.restore();
}

namespace {

void setPaper(QPagedPaintDevice& device, qreal width, qreal height) {
    // Thousandths become inches, so 8500 × 11000 gives 8.5 × 11.
    device.setPageSize(QPageSize(QSizeF(width / 1000, height / 1000), QPageSize::Inch));
    device.setPageOrientation(QPageLayout::Portrait);
    // No margins keep the painter's origin at the paper corner, as paintPage expects.
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

qreal scaleOf(const QPagedPaintDevice& device) {
    return device.logicalDpiX() / 1000.0;
}

} // namespace

DevicePages::DevicePages(QPagedPaintDevice& device, qreal pageWidth, qreal pageHeight)
    : device_(device) {
    setPaper(device, pageWidth, pageHeight);
}

DevicePages::~DevicePages() {
    end();
}

bool DevicePages::paint(const ReportPage& page) {
    if (failed_)
        return false;
    if (!painter_) {
        painter_ = new QPainter;
        if (!painter_->begin(&device_)) {
            failed_ = true;
            return false;
        }
    } else if (!device_.newPage()) {
        failed_ = true;
        return false;
    }
    paintPage(*painter_, page, scaleOf(device_));
    ++pages_;
    return true;
}

bool DevicePages::end() {
    if (painter_) {
        if (painter_->isActive() && !painter_->end())
            failed_ = true;
        delete painter_;
        painter_ = nullptr;
    }
    return !failed_;
}

bool KeptPages::print(QPagedPaintDevice& device, int from, int to) const {
    DevicePages out(device, width_, height_);
    // Example: with 10 pages, from 0 and to 12 prints pages 1 to 10; if from exceeds the last
    // page, nothing is printed and end() decides the result.
    const int first = from > 0 ? from : 1;
    const int last = to > 0 ? std::min<int>(to, int(pages_.size())) : int(pages_.size());
    for (int i = first; i <= last; ++i) {
        if (!out.paint(pages_[std::size_t(i - 1)]))
            return false;
    }
    return out.end();
}

} // namespace orvalis
