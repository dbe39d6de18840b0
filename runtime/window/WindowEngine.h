#pragma once

#include <QColor>
#include <QCursor>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class QAction;
class QIcon;

namespace orvalis {

// The window engine: every window keeps a registry of its controls in control order. A control
// has a number (its place in the order, from 1; menu items negative; the frame's toolbar buttons
// 3001 and up; a button's picture control is the button's number + 1000), a use label that is
// also its Qt objectName ("?PRO:TITLE", "?OK"), a kind, and a parent control. The registry also
// keeps the look that the styling gives a control (colours, transparency, flatness, cursor,
// wallpaper, picture) so that it can be read back, and applies it to the Qt widget so it shows.
// Number 0 stands for the window itself in every property call.

enum class ControlKind {
    Window, // the window itself (number 0)
    Button,
    Entry,
    Text, // multi-line text
    Spin,
    Combo,
    List,
    Sheet, // a tab widget
    Tab,   // one page of a sheet
    Prompt,
    String,
    Group,
    Option, // a group of radio buttons
    Check,
    Radio,
    Image,
    Region,
    Panel,
    Box,
    Line,
    Progress,
    Toolbar,
    MenuItem,
    Other,
};

// How a wallpaper is laid on its window or toolbar (the values the style files use).
enum WallpaperType : int { WallpaperStretched = 0, WallpaperCentred = 1, WallpaperTiled = 2 };

// Colour values are 32-bit Windows colours, red + 256 * green + 65536 * blue; -1 asks for the
// control's default colour.
inline constexpr qint32 DefaultColor = -1;
QColor colorFromValue(qint32 value);    // -1 (or any negative value) gives an invalid QColor
qint32 colorValue(const QColor& color); // an invalid colour gives -1

// Images and cursors named "~name" are carried inside the program (Qt resource ":/program/name",
// looked up without regard to case); any other name is a file. A name that cannot be loaded gives
// a null pixmap, or false for a cursor; never an error.
QPixmap loadImage(const QString& name);
bool loadCursor(const QString& name, QCursor* cursor);

// One registered control, as the registry keeps it. Read it through WindowControls::control().
struct Control {
    int number = 0;
    QString useLabel;
    ControlKind kind = ControlKind::Other;
    int parent = 0;         // the tab, group, option box or toolbar it lies in; 0 for none
    bool onToolbar = false; // it lies (directly or further down) on a toolbar
    QPointer<QWidget> widget;
    QPointer<QAction> action; // menu items

    // State that Qt widgets do not keep for every kind.
    bool readOnly = false;
    bool required = false;
    bool isDefault = false;
    bool hasIcon = false;

    // The look.
    qint32 background = DefaultColor;
    qint32 textColor = DefaultColor;
    bool transparent = false;
    bool flat = false;
    QString cursor;    // empty: the default cursor
    QString wallpaper; // windows and toolbars; empty: none
    int wallpaperType = WallpaperStretched;
    QString picture; // image controls; empty: none
};

class WindowControls : public QObject {
    Q_OBJECT
public:
    // The registry of `window`, created on first use; it is a child of the window and lives as
    // long as the window does.
    static WindowControls& of(QWidget* window);
    // The registry of `window` if it has one, else nullptr.
    static WindowControls* existing(const QWidget* window);
    // The registry of the window that holds `widget` (the widget itself or its nearest ancestor
    // that has a registry), else nullptr.
    static WindowControls* holding(const QWidget* widget);

    QWidget* window() const { return window_; }

    // Registers `widget` as the next control in control order and returns its number. The widget
    // gets `useLabel` as its objectName. `parent` is the number of the tab, group, option box or
    // toolbar the control lies in (0: none); it must already be registered.
    int add(ControlKind kind, QWidget* widget, const QString& useLabel, int parent = 0);
    // Registers a control under a fixed number (toolbar buttons 3001..., picture controls), which
    // does not move the control order's counter. Returns the number, or 0 when the number is
    // already taken, is 0, or the widget is null.
    int addAt(int number, ControlKind kind, QWidget* widget, const QString& useLabel,
              int parent = 0);
    // Registers a menu item; menu items are numbered -1, -2, ... in the order they are added.
    int addMenuItem(QAction* action, const QString& useLabel);

    // Creates a widget of class W inside the parent control's widget (else inside the window)
    // and registers it. For a Tab, use addTab().
    template <class W> W* create(ControlKind kind, const QString& useLabel, int parent = 0) {
        auto* w = new W(parentWidgetFor(parent));
        add(kind, w, useLabel, parent);
        return w;
    }
    // Creates a page of the sheet `sheet` (a QTabWidget) showing `text`, registers it as a Tab
    // whose parent is the sheet, and returns the page.
    QWidget* addTab(int sheet, const QString& useLabel, const QString& text);

    // Unregisters a control (its widget is not deleted).
    void remove(int number);

    bool contains(int number) const { return controls_.count(number) != 0 && number != 0; }
    const Control* control(int number) const; // nullptr when not registered; 0 gives the window
    QWidget* widget(int number) const;        // 0 gives the window
    template <class W> W* widget(int number) const { return qobject_cast<W*>(widget(number)); }
    QAction* action(int number) const;
    // The number of the control whose widget is `widget`, or whose widget is its nearest
    // registered ancestor (the line edit inside a spin box answers the spin box); 0 for none.
    int number(const QWidget* widget) const;
    // The number of the control with this use label (matched without regard to case); 0 for none.
    int find(const QString& useLabel) const;
    // The numbers of all controls in control order: the order they were registered.
    const std::vector<int>& numbers() const { return order_; }

    ControlKind kind(int number) const;
    QString useLabel(int number) const;
    int parent(int number) const;
    bool onToolbar(int number) const;
    // Walking up the parent controls reaches a tab.
    bool onTab(int number) const;

    // State. Hidden, disabled and read-only are the widget's own where Qt keeps them.
    bool hidden(int number) const;
    void setHidden(int number, bool hidden);
    bool disabled(int number) const;
    void setDisabled(int number, bool disabled);
    bool readOnly(int number) const;
    void setReadOnly(int number, bool readOnly);
    bool required(int number) const;
    void setRequired(int number, bool required);
    bool isDefault(int number) const; // the window's default button
    void setDefault(int number, bool isDefault);
    bool hasIcon(int number) const;
    void setIcon(int number, const QIcon& icon);

    // The look; each setter shows the change on the widget at once.
    qint32 background(int number) const;
    void setBackground(int number, qint32 color);
    qint32 textColor(int number) const;
    void setTextColor(int number, qint32 color);
    bool transparent(int number) const;
    void setTransparent(int number, bool transparent);
    bool flat(int number) const;
    void setFlat(int number, bool flat);
    QString cursor(int number) const;
    void setCursor(int number, const QString& cursorName);
    QString wallpaper(int number) const;
    int wallpaperType(int number) const;
    void setWallpaper(int number, const QString& imageName, int type = WallpaperStretched);
    QString picture(int number) const;
    void setPicture(int number, const QString& imageName);

    // Window-wide settings.
    bool palette256() const { return palette256_; }
    void setPalette256(bool on) { palette256_ = on; }
    // A modal window: set by the window procedure, or a Qt modal widget.
    bool isModal() const;
    void setModal(bool modal) { modal_ = modal; }

    // Number of the tab that a sheet shows, or 0.
    int currentTab(int sheet) const;
    // Whether a sheet (or the sheet of a tab) shows its row of tabs.
    bool showsTabs(int sheetOrTab) const;

signals:
    void controlAdded(int number);

private:
    explicit WindowControls(QWidget* window);
    Control* find(int number);
    QWidget* parentWidgetFor(int parent) const;
    int insert(int number, ControlKind kind, QWidget* widget, QAction* action,
               const QString& useLabel, int parent);
    void showLook(Control& control);

    QWidget* window_;
    std::map<int, Control> controls_;
    std::vector<int> order_;
    int nextNumber_ = 1;
    int nextMenuNumber_ = -1;
    bool palette256_ = false;
    bool modal_ = false;
};

// Shorthand for WindowControls::of(window).
inline WindowControls& controlsOf(QWidget* window) {
    return WindowControls::of(window);
}

} // namespace orvalis
