#include "runtime/window/DisplayInfo.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace orvalis {

DisplayInfo DisplayInfo::forDepth(int bitsPerPixel) {
    DisplayInfo info;
    info.bitsPerPixel = bitsPerPixel > 0 ? bitsPerPixel : 32;
    const bool palette = info.bitsPerPixel <= 8;
    info.paletteSize = palette ? 1 << info.bitsPerPixel : 0;
    // Palette displays resolve 6 bits per primary; direct-colour ones what the pixel holds, at
    // most 8 bits per primary.
    info.colorResolution = palette ? 18 : std::min(info.bitsPerPixel, 24);
    return info;
}

DisplayInfo DisplayInfo::primaryScreen() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            return forDepth(screen->depth());
        }
    }
    return forDepth(32);
}

} // namespace orvalis
