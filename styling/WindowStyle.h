#pragma once

#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

namespace orvalis {

// Styling one window through its control registry with the values a style set holds for the
// window's category. Each operation does nothing for a category outside 1..16. The settings
// default to the program's one settings object.

// Paints the window and its controls. Cool buttons get a picture control numbered button + 1000
// lying under them, except in modal windows. With styling off (COLORDEPTH 0) only the window's
// and toolbars' wallpapers and the window's colour are reset; everything else stays.
void applyStyle(WindowControls& window, int category,
                const StyleSettings& settings = styleSettings());

// Recolours the previously selected tab of `sheet` and its selected tab; returns the tab that is
// now selected (the sheet's own number when styling is off or sheets are transparent).
int colourTabs(WindowControls& window, int category, int previousTab, int sheet,
               const StyleSettings& settings = styleSettings());

// Lays every button picture control on its button again, with the button's hidden state.
void realignButtonImages(WindowControls& window, const StyleSettings& settings = styleSettings());

// What happened to the window, as the focus hook sees it.
enum class FocusEvent { Activated, Deactivated, FocusGained };

// Moves the highlighted picture: onto the button that gets the focus, and back to the window's
// default button when the focus leaves the buttons. `highlighted` (a picture control number or
// 0) and `lastFocused` (a control number or 0) are the window's own and are updated here.
// `focused` is the control that got the focus (FocusGained only).
void focusHook(WindowControls& window, int category, FocusEvent event, int focused,
               qint32& highlighted, qint32& lastFocused,
               const StyleSettings& settings = styleSettings());

} // namespace orvalis
