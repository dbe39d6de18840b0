#pragma once

#include "components/WindowDeclaration.h"

#include <QString>

namespace orvalis {

class WindowProcedure;

// Makes the window a declaration states: every control in the table's order, registered under
// its use label, its prompt as its buddy, its tip, status text and width; prompt and field rows
// laid out per tab with the buttons in a row below; every push button's click its accepted
// event; Ctrl+Tab and Ctrl+PgDn (Ctrl+Shift+Tab and Ctrl+PgUp) stepping through each sheet's
// tabs; and every control named for assistive technology (a field by its prompt, a button by its
// text, a list by its window's title) with its tip as its description.
class WindowBuilder {
public:
    static void build(WindowProcedure& procedure, const WindowDeclaration& declaration);

    // A prompt's text as a name: without its "&" and its trailing ":" (or "...").
    static QString nameOf(const QString& text);
};

} // namespace orvalis
