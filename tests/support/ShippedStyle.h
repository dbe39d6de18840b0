#pragma once

#include "styling/StyleFile.h"
#include "styling/StyleSettings.h"

#include <QString>

namespace orvalis::test {

// Puts the program's own Style.Ini in force, with the style set of `colourDepth` (0: styling off),
// for as long as it lives, and the earlier style settings back afterwards.
class ShippedStyle {
public:
    explicit ShippedStyle(int colourDepth) : saved_(styleSettings()) {
        StyleSettings& s = styleSettings();
        s = StyleSettings();
        s.ININAME = qEnvironmentVariable("ORVALIS_TEST_SOURCE") + "/styling/Style.Ini";
        s.COLORDEPTH = colourDepth;
        loadStyleSet(s, "Basic" + QString::number(colourDepth), false);
    }
    ~ShippedStyle() { styleSettings() = saved_; }
    ShippedStyle(const ShippedStyle&) = delete;
    ShippedStyle& operator=(const ShippedStyle&) = delete;

private:
    StyleSettings saved_;
};

} // namespace orvalis::test
