/*
 * Wraps a drawing function in a Qt icon engine, so the icon is painted anew at every size instead
 * of being scaled from a bitmap. Pixmap requests are painted the same way onto a transparent
 * pixmap, and clone copies the function.
 */
#include "components/DrawnIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace orvalis {

namespace {

using Draw = std::function<void(QPainter&)>;

class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(Draw draw) : draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const double side = std::min(rect.width(), rect.height());
        // The largest square that fits is centred: a 48 x 32 rectangle gives side 32, shifted 8
        // pixels right, at scale 1.
        painter->translate(rect.x() + (rect.width() - side) / 2,
                           rect.y() + (rect.height() - side) / 2);
        painter->scale(side / 32.0, side / 32.0);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        draw_(*painter);
        // Restoring gives the caller's painter back its own transform and opacity.
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pix(size);
        pix.fill(Qt::transparent);
        QPainter painter(&pix);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pix;
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(draw_); }

private:
    Draw draw_;
};

} // namespace

QIcon drawnIcon(std::function<void(QPainter&)> draw) {
    return QIcon(new DrawnIconEngine(std::move(draw)));
}

} // namespace orvalis
