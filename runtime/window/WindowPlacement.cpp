/*
 * Keeps a window's position, size and maximised state in an INI section and puts them back.
 * restore() builds the wanted rectangle from the stored numbers, using the window's current
 * geometry for anything missing, clamps it, fits it into a screen or the MDI area through
 * fitted(), and only then maximises. save() writes "Maximize" and, where one is known, the normal
 * rectangle in a single write. placedWidget() decides which widget is read and moved, and
 * areasFor() gives the rectangles it must fit in.
 */
#include "runtime/window/WindowPlacement.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <type_traits>

namespace orvalis {

namespace {

// Stored numbers are clamped to this before any arithmetic, so that a damaged file
// (XPos=2147483647) cannot overflow a rectangle's edges. No screen is this large.
constexpr qint32 kCoordinateLimit = 1'000'000;

// The five key names of a placement section, shared by restore() and save() so both read and write
// the same entries.
const QString kMaximize = QStringLiteral("Maximize");
const QString kXPos = QStringLiteral("XPos");
const QString kYPos = QStringLiteral("YPos");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

// The widget that is actually placed: the MDI frame around a child, else the top-level window.
template <typename Widget> Widget* placedWidget(Widget* widget) {
    using Sub = std::conditional_t<std::is_const_v<Widget>, const QMdiSubWindow, QMdiSubWindow>;
    // A QMdiSubWindow passed in directly is placed as it is; the conditional_t keeps the cast
    // const when save() passes a const widget.
    if (auto* sub = qobject_cast<Sub*>(widget)) {
        return sub;
    }
    // A widget held directly by a subwindow is placed through that frame; a widget nested deeper
    // falls through to its top-level window.
    if (auto* sub = qobject_cast<Sub*>(widget->parentWidget())) {
        return sub;
    }
    return widget->window();
}

// For an MDI child, one area: the viewport's rectangle in the MDI area's own coordinates, left out
// when the viewport has no size. For a top-level window, the primary screen's available geometry
// first and then every other screen's, because fitted() falls back to the first area.
QList<QRect> areasFor(const QWidget* placed) {
    QList<QRect> areas;
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(placed)) {
        if (const QMdiArea* area = sub->mdiArea()) {
            const QRect inside(QPoint(0, 0), area->viewport()->size());
            if (!inside.isEmpty()) {
                areas.append(inside);
            }
        }
        return areas;
    }
    // Screens exist only under a QGuiApplication; under a plain core application no areas are
    // given and fitted() returns the wanted rectangle unchanged.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return areas;
    }
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        areas.append(primary->availableGeometry());
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            areas.append(screen->availableGeometry());
        }
    }
    return areas;
}

// Computed in 64 bits so that width times height cannot overflow int.
qint64 overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QRect WindowPlacement::fitted(const QRect& wanted, const QList<QRect>& areas,
                              const QSize& minimum) {
    if (areas.isEmpty()) {
        return wanted;
    }
    // best starts at 0 and only a strictly larger overlap replaces the area, so a rectangle
    // touching no area goes to the first one, and ties keep the earlier area.
    QRect target = areas.first();
    qint64 best = 0;
    for (const QRect& area : areas) {
        const qint64 shared = overlap(wanted, area);
        if (shared > best) {
            best = shared;
            target = area;
        }
    }
    // The lower bound is the minimum capped at the area's size, so clamp's low never exceeds its
    // high: an area 800 wide with minimum 1000 and wanted 1200 gives clamp(1200, 800, 800) = 800.
    const int width =
        std::clamp(wanted.width(), std::min(minimum.width(), target.width()), target.width());
    const int height =
        std::clamp(wanted.height(), std::min(minimum.height(), target.height()), target.height());
    // Since width is at most the area's width, the upper bound is never below left: in an area (0,
    // 0, 1920, 1080), x 1800 with width 400 becomes clamp(1800, 0, 1520) = 1520.
    const int x = std::clamp(wanted.x(), target.left(), target.left() + target.width() - width);
    const int y = std::clamp(wanted.y(), target.top(), target.top() + target.height() - height);
    return QRect(x, y, width, height);
}

bool WindowPlacement::restore(const IniFile& ini, const QString& section, QWidget* window) {
    if (!window || !ini.hasKey(section, kMaximize)) {
        return false;
    }
    QWidget* placed = placedWidget(window);
    // Any value other than "Yes", in any case, restores an unmaximised window.
    const bool maximize =
        ini.readString(section, kMaximize).compare(u"Yes", Qt::CaseInsensitive) == 0;

    const auto isTopLevelMaximized = placed->isWindow() && placed->isMaximized();
    // A maximised top-level window is read at its normal geometry, so missing keys keep the
    // placement it returns to rather than the maximised one.
    const QRect current = isTopLevelMaximized ? placed->normalGeometry() : placed->geometry();
    const auto coordinate = [&](const QString& key, int now) {
        return std::clamp(ini.readInt(section, key, now), -kCoordinateLimit, kCoordinateLimit);
    };
    const auto extent = [&](const QString& key, int now) {
        const qint32 stored = ini.readInt(section, key, now);
        // A stored size of 0 or less falls back to the current size, itself held to at least 1 so
        // the rectangle is never empty.
        return stored > 0 ? std::min(stored, kCoordinateLimit) : std::max(now, 1);
    };
    const QRect wanted(coordinate(kXPos, current.x()), coordinate(kYPos, current.y()),
                       extent(kWidth, current.width()), extent(kHeight, current.height()));
    // Place the normal window first, then maximise it, so that it returns to this placement.
    placed->setWindowState(placed->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    placed->setGeometry(fitted(wanted, areasFor(placed), placed->minimumSize()));
    if (maximize) {
        placed->setWindowState(placed->windowState() | Qt::WindowMaximized);
    }
    return true;
}

bool WindowPlacement::save(IniFile& ini, const QString& section, const QWidget* window) {
    if (!window) {
        return false;
    }
    const QWidget* placed = placedWidget(window);
    const bool maximized = placed->isMaximized();
    QList<std::pair<QString, QString>> entries{{kMaximize, maximized ? "Yes" : "No"}};

    QRect normal;
    // A maximised or minimised MDI child has no normal rectangle to report, so normal stays
    // invalid and only "Maximize" is written.
    if (placed->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) {
        // Only a top-level window knows the placement it returns to.
        if (placed->isWindow()) {
            normal = placed->normalGeometry();
        }
    } else {
        normal = placed->geometry();
    }
    if (normal.isValid()) {
        entries += {{kXPos, QString::number(normal.x())},
                    {kYPos, QString::number(normal.y())},
                    {kWidth, QString::number(normal.width())},
                    {kHeight, QString::number(normal.height())}};
    }
    // All entries go out in one call; its result is the only failure save() reports.
    return ini.writeStrings(section, entries);
}

} // namespace orvalis
