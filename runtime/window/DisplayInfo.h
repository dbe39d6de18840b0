#pragma once

namespace orvalis {

// The colour capabilities of the display, from which the styling picks the style set that fits.
struct DisplayInfo {
    int planes = 1;
    int bitsPerPixel = 32;
    int paletteSize = 0;      // colours in the hardware palette; 0 on a display without one
    int colorResolution = 24; // bits of colour the display actually resolves

    // Bits per pixel times planes, with a planes count of 0 taken as 1.
    int colorBits() const { return bitsPerPixel * (planes == 0 ? 1 : planes); }

    // What a display of that depth reports. A depth of 0 or less is taken as 32.
    static DisplayInfo forDepth(int bitsPerPixel);
    // The primary screen's capabilities; a 32-bit display when there is no screen (no
    // QGuiApplication, or none attached).
    static DisplayInfo primaryScreen();
};

} // namespace orvalis
