#pragma once

#include <QFontMetrics>
#include <QWidget>

namespace orvalis {

// Window designs give sizes in dialog units: a quarter of the font's average character width
// across, an eighth of its height down. These turn them into pixels for a widget's font.
inline int dialogUnitsX(const QWidget* widget, int units) {
    const QFontMetrics fm(widget->font());
    return (units * fm.averageCharWidth() + 2) / 4;
}

inline int dialogUnitsY(const QWidget* widget, int units) {
    const QFontMetrics fm(widget->font());
    return (units * fm.height() + 4) / 8;
}

} // namespace orvalis
