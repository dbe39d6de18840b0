/*
 * Styles one window's registered controls with the values its category has in the style set.
 * applyStyle either resets the wallpapers and window colour when styling is off, or runs a Styler
 * that colours the window, styles each control by kind and lays a picture label under each cool
 * button. A picture is numbered button + 1000, which is how realignButtonImages,
 * highlightDefaultButton and focusHook find it. The selected tab, highlighted picture and last
 * focused control are held by the caller and passed in or returned.
 */
#include "styling/WindowStyle.h"

#include <QIcon>
#include <QLabel>

namespace orvalis {

namespace {

bool isButtonLike(ControlKind kind) {
    return kind == ControlKind::Button || kind == ControlKind::Check || kind == ControlKind::Radio;
}

// Type 1 gives centred, 2 tiled; any other value, the default 0 included, gives stretched.
int placementOf(int type) {
    return type == 1 ? WallpaperCentred : type == 2 ? WallpaperTiled : WallpaperStretched;
}

// A button drawn over a picture: the button is transparent and the picture lies under it.
struct CoolButton {
    int number;
    int parent;
};

class Styler {
public:
    Styler(WindowControls& w, int c, const StyleSettings& s) : w_(w), c_(c), s_(s) {}

    // Controls are styled before any picture is made, because styleControl fills cool_ through
    // makeCool; in a modal window cool buttons still turn transparent but get no picture.
    void run() {
        if (s_.COLORDEPTH == 2)
            w_.setPalette256(true);
        w_.setWallpaper(0, s_.WALLPAPER[c_], placementOf(s_.WALLPAPERTYPE[c_]));
        // The frame's own background is never coloured.
        if (s_.BACKGROUNDCOLOR[c_] != 0 && c_ != CategoryFrame)
            w_.setBackground(0, s_.BACKGROUNDCOLOR[c_]);

        // Controls on a toolbar belong to the frame's look; other windows leave them alone.
        const std::vector<int> order = w_.numbers();
        for (int n : order)
            if (!w_.onToolbar(n) || c_ == CategoryFrame)
                styleControl(n);

        if (!w_.isModal())
            for (const CoolButton& cool : cool_)
                createPicture(cool);
    }

private:
    // -1 keeps the default text colour; toolbar buttons are skipped even in the frame, where they
    // are otherwise styled.
    void textColourLikeButton(int n) {
        if (s_.BUTTONFONTCOLOR[c_] != -1 && !w_.onToolbar(n))
            w_.setTextColor(n, s_.BUTTONFONTCOLOR[c_]);
    }

    // Controls on a tab take ONTABFONTCOLOR, others TEXTFONTCOLOR; toolbar controls and a colour
    // of -1 leave the text as it is.
    void textColourLikeText(int n) {
        if (w_.onToolbar(n))
            return;
        const qint32 colour = w_.onTab(n) ? s_.ONTABFONTCOLOR[c_] : s_.TEXTFONTCOLOR[c_];
        if (colour != -1)
            w_.setTextColor(n, colour);
    }

    // The button turns transparent so the picture under it shows through. A radio inside an Option
    // group has its picture registered one level up, under the group's parent.
    void makeCool(int n) {
        w_.setTransparent(n, true);
        if (!w_.hasIcon(n))
            w_.setIcon(n, QIcon()); // the empty icon: an icon button without a picture
        int parent = w_.parent(n);
        if (w_.kind(n) == ControlKind::Radio && w_.kind(parent) == ControlKind::Option)
            parent = w_.parent(parent);
        cool_.push_back({n, parent});
    }

    void styleControl(int n) {
        switch (w_.kind(n)) {
        case ControlKind::Toolbar:
            w_.setWallpaper(n, s_.TOOLBARBACKGROUND, placementOf(s_.TOOLBARBACKGROUNDTYPE));
            break;
        case ControlKind::Button:
            w_.setFlat(n, s_.FLATBUTTONS[c_] != 0);
            w_.setCursor(n, s_.BUTTONCURSOR[c_]);
            // Only COOLBUTTONS 1 makes cool buttons; otherwise a flat button is transparent and
            // any other is opaque.
            if (s_.COOLBUTTONS[c_] == 1)
                makeCool(n);
            else
                w_.setTransparent(n, w_.flat(n));
            textColourLikeButton(n);
            break;
        case ControlKind::Sheet:
        case ControlKind::Tab:
            // A transparent sheet wins and drops its background to -1. Otherwise a non-zero
            // INACTIVETABCOLOR colours the control: the inactive colour when it shows tabs, else
            // the active one.
            if (s_.TRANSPARENTSHEET[c_] == 1) {
                w_.setTransparent(n, true);
                w_.setBackground(n, -1);
            } else if (s_.INACTIVETABCOLOR[c_] != 0) {
                w_.setBackground(n,
                                 w_.showsTabs(n) ? s_.INACTIVETABCOLOR[c_] : s_.ACTIVETABCOLOR[c_]);
                if (s_.INACTIVETABFONTCOLOR[c_] != 0)
                    w_.setTextColor(n, s_.INACTIVETABFONTCOLOR[c_]);
            }
            break;
        case ControlKind::Entry:
        case ControlKind::Text:
        case ControlKind::Spin:
        case ControlKind::Combo:
            // First match wins, and a colour of 0 counts as unset: a read-only required entry with
            // READONLYCOLOR 0 takes REQUIREDENTRYCOLOR.
            if (w_.readOnly(n) && s_.READONLYCOLOR[c_] != 0)
                w_.setBackground(n, s_.READONLYCOLOR[c_]);
            else if (w_.required(n) && s_.REQUIREDENTRYCOLOR[c_] != 0)
                w_.setBackground(n, s_.REQUIREDENTRYCOLOR[c_]);
            else if (s_.ENTRYCOLOR[c_] != 0)
                w_.setBackground(n, s_.ENTRYCOLOR[c_]);
            break;
        case ControlKind::List:
            if (s_.LISTCOLOR[c_] != 0)
                w_.setBackground(n, s_.LISTCOLOR[c_]);
            break;
        case ControlKind::Check:
        case ControlKind::Radio:
            // A check or radio with an icon becomes a cool button whatever COOLBUTTONS says;
            // without one it is transparent unless XP is 1.
            if (w_.hasIcon(n)) {
                makeCool(n);
                textColourLikeButton(n);
            } else {
                w_.setTransparent(n, s_.XP != 1);
                textColourLikeText(n);
            }
            break;
        case ControlKind::String:
        case ControlKind::Prompt:
            // A label with a colour of its own keeps it and stays opaque.
            if (w_.background(n) == -1) {
                w_.setTransparent(n, true);
                textColourLikeText(n);
            }
            break;
        case ControlKind::Group:
        case ControlKind::Option:
            if (w_.onTab(n)) {
                if (s_.ACTIVETABCOLOR[c_] != -1)
                    w_.setBackground(n, s_.ACTIVETABCOLOR[c_]);
                if (s_.ONTABFONTCOLOR[c_] != -1)
                    w_.setTextColor(n, s_.ONTABFONTCOLOR[c_]);
            } else {
                if (s_.BACKGROUNDCOLOR[c_] != -1)
                    w_.setBackground(n, s_.BACKGROUNDCOLOR[c_]);
                if (s_.TEXTFONTCOLOR[c_] != -1)
                    w_.setTextColor(n, s_.TEXTFONTCOLOR[c_]);
            }
            break;
        default:
            break;
        }
    }

    // Reuses a label already numbered button + 1000, so restyling does not stack pictures. The
    // label takes the button's geometry (they share a parent), its hidden state and the COOLBUTTON
    // image, and sits just below it; if the registry refuses the number, the new label is deleted.
    void createPicture(const CoolButton& cool) {
        QWidget* button = w_.widget(cool.number);
        if (!button || !button->parentWidget())
            return;
        // Button 7 gets picture control 1007.
        const int number = cool.number + 1000;
        auto* picture = w_.widget<QLabel>(number);
        if (!picture) {
            // The picture shares the button's parent widget so it can lie right under it.
            picture = new QLabel(button->parentWidget());
            picture->setAttribute(Qt::WA_TransparentForMouseEvents);
            if (!w_.addAt(number, ControlKind::Image, picture,
                          w_.useLabel(cool.number) + QStringLiteral(":Image"), cool.parent)) {
                delete picture;
                return;
            }
        }
        picture->setGeometry(button->geometry());
        w_.setHidden(number, w_.hidden(cool.number));
        w_.setPicture(number, s_.COOLBUTTON[c_]);
        picture->stackUnder(button);
    }

    WindowControls& w_;
    const int c_;
    const StyleSettings& s_;
    std::vector<CoolButton> cool_;
};

// Resets highlighted to 0 first, so it stays 0 without a default button; the first default Button
// in numbering order gets the selected image.
void highlightDefaultButton(WindowControls& w, int c, qint32& highlighted, const StyleSettings& s) {
    highlighted = 0;
    for (int n : w.numbers()) {
        if (w.kind(n) == ControlKind::Button && w.isDefault(n)) {
            highlighted = n + 1000;
            w.setPicture(highlighted, s.COOLBUTTONSELECTED[c]);
            return;
        }
    }
}

} // namespace

void applyStyle(WindowControls& window, int category, const StyleSettings& settings) {
    ensureCarriedImages();
    if (!isCategory(category))
        return;
    if (settings.COLORDEPTH == 0) {
        window.setWallpaper(0, QString());
        window.setBackground(0, -1);
        for (int n : window.numbers())
            if (window.kind(n) == ControlKind::Toolbar)
                window.setWallpaper(n, QString());
        return;
    }
    Styler(window, category, settings).run();
}

// Returns what the caller keeps as the sheet's current tab: previousTab for a bad category, the
// sheet number when styling is off or sheets are transparent, else the selected tab. Example:
// previous 12, now 13 on sheet 10: tab 12 gets the inactive colours, tab 13 the active ones, and
// 13 is returned.
int colourTabs(WindowControls& window, int category, int previousTab, int sheet,
               const StyleSettings& s) {
    if (!isCategory(category))
        return previousTab;
    const int c = category;
    if (s.COLORDEPTH == 0 || s.TRANSPARENTSHEET[c] == 1)
        return sheet;
    const int selected = window.currentTab(sheet);
    if (s.INACTIVETABCOLOR[c] <= 0)
        return selected;
    // Only a tab of this sheet is recoloured as the one left; a stale number colours nothing.
    if (previousTab > 0 && window.kind(previousTab) == ControlKind::Tab &&
        window.parent(previousTab) == sheet) {
        window.setBackground(previousTab,
                             window.showsTabs(sheet) ? s.INACTIVETABCOLOR[c] : s.ACTIVETABCOLOR[c]);
        window.setTextColor(previousTab, s.INACTIVETABFONTCOLOR[c]);
    }
    // With ACTIVETABCOLOR 0 the tab left is already recoloured but the selected tab keeps its
    // colour.
    if (s.ACTIVETABCOLOR[c] == 0)
        return selected;
    window.setBackground(selected, s.ACTIVETABCOLOR[c]);
    window.setTextColor(selected, s.ACTIVETABFONTCOLOR[c]);
    return selected;
}

// Only Button, Check and Radio controls with both widgets are handled. A picture under another
// parent gets the button's top-left mapped through global coordinates into that parent's, keeping
// the button's size.
void realignButtonImages(WindowControls& window, const StyleSettings& settings) {
    if (settings.COLORDEPTH == 0)
        return;
    for (int n : window.numbers()) {
        if (!isButtonLike(window.kind(n)))
            continue;
        QWidget* button = window.widget(n);
        QWidget* picture = window.widget(n + 1000);
        if (!button || !picture)
            continue;
        QRect place = button->geometry();
        if (picture->parentWidget() != button->parentWidget() && picture->parentWidget())
            place.moveTopLeft(
                picture->parentWidget()->mapFromGlobal(button->mapToGlobal(QPoint(0, 0))));
        picture->setGeometry(place);
        if (window.hidden(n + 1000) != window.hidden(n))
            window.setHidden(n + 1000, window.hidden(n));
        // The picture is part of the button's face: it fades with a button that cannot be used.
        picture->setEnabled(button->isEnabled());
    }
}

// Does nothing when the category has no selected image. A button gaining focus takes the highlight
// from the previous one; focus leaving a button restores its picture and re-highlights the default
// button. Example: focus from button 7 to entry 9 restores picture 1007.
void focusHook(WindowControls& window, int category, FocusEvent event, int focused,
               qint32& highlighted, qint32& lastFocused, const StyleSettings& s) {
    if (!isCategory(category) || s.COOLBUTTONSELECTED[category].isEmpty())
        return;
    const int c = category;
    switch (event) {
    case FocusEvent::Activated:
        highlightDefaultButton(window, c, highlighted, s);
        break;
    case FocusEvent::Deactivated:
        if (highlighted != 0) {
            window.setPicture(highlighted, s.COOLBUTTON[c]);
            highlighted = 0;
        }
        break;
    case FocusEvent::FocusGained:
        if (window.kind(focused) == ControlKind::Button && focused != 0) {
            if (highlighted != 0)
                window.setPicture(highlighted, s.COOLBUTTON[c]);
            highlighted = focused + 1000;
            window.setPicture(highlighted, s.COOLBUTTONSELECTED[c]);
        } else if (lastFocused != 0 && window.kind(lastFocused) == ControlKind::Button) {
            window.setPicture(lastFocused + 1000, s.COOLBUTTON[c]);
            highlightDefaultButton(window, c, highlighted, s);
        }
        lastFocused = focused;
        break;
    }
}

} // namespace orvalis
