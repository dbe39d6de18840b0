#pragma once

#include "data/Dictionary.h"
#include "runtime/window/WindowEngine.h"

#include <QString>
#include <QStyle>

#include <functional>
#include <optional>
#include <vector>

namespace orvalis {

class WindowProcedure;

// How a declared control behaves and where it goes; combined with |.
enum ControlFlag : unsigned {
    NoFlags = 0,
    Required = 1u << 0,   // a form's accept-all pass stops on it while it is empty
    Upper = 1u << 1,      // typed text shown and kept in capitals
    Capitalise = 1u << 2, // each typed word starts with a capital
    Checked = 1u << 3,    // the dictionary's check of its field runs in the accept-all pass
    Beside = 1u << 4,     // continues the line of the control before it, instead of a new line
    Hidden = 1u << 5,     // made and registered, never shown (a list's update buttons)
    Leading = 1u << 6,    // a button at the start of the button row, before the gap
    ReadOnly = 1u << 7,
    SelfPlaced = 1u << 8, // made and registered; the window lays it out itself
};
constexpr unsigned operator|(ControlFlag a, ControlFlag b) {
    return unsigned(a) | unsigned(b);
}

// One control of a declared window, one row of its control table. Controls are made, registered
// and laid out in the order of the table.
struct ControlDeclaration {
    QString useLabel;
    ControlKind kind = ControlKind::Entry;
    QString tab;    // use label of the tab it lies on; empty: the window itself
    QString text;   // a prompt's, string's, button's or tab's text
    int field = -1; // the field of the window's table it shows (from 0); -1: none
    QString picture;
    unsigned flags = NoFlags;
    QString status; // status-bar text while it has the focus
    QString tip;
    int width = 0;    // in dialog units; 0: as the widget likes
    QString calendar; // a date field: the caption of the picker a double-click opens
    std::optional<QStyle::StandardPixmap> icon; // a button's standard picture
    // Makes the widget of a kind the builder cannot make on its own (a drop-down list of another
    // table, a browse list), inside `parent`; the window sets it up there.
    std::function<QWidget*(QWidget* parent)> make;
};

// A window stated once, as data: its controls, titles, tables, help topic and position name.
// The window procedure's name is the position name (its placement in project.INI).
struct WindowDeclaration {
    QString title;                               // the title whatever the request
    QString insertTitle, changeTitle, viewTitle; // a form's title by request
    std::vector<TableId> tables;                 // opened with the window, closed with it
    QString helpTopic;                           // Help and the toolbar's help show it
    QString font;              // a family for the window's text; empty: the default
    int width = 0, height = 0; // the first size, in dialog units
    int minWidth = 0, minHeight = 0;
    std::vector<ControlDeclaration> controls;
};

} // namespace orvalis
