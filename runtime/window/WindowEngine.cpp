/*
 * Converts packed colour values, loads images and cursors from files or program resources, and
 * keeps WindowControls, a per-window registry that maps control numbers to Control records. The
 * registry lives as a named child object of its window, and entry 0 always stands for the window
 * itself. Widget controls get positive numbers counting up, and menu items get numbers counting
 * down. The state accessors read and write through the control's action when it has one, and
 * otherwise through its widget. The look setters store the value in the record and then call
 * showLook with the whole record.
 */
#include "runtime/window/WindowEngine.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace orvalis {

// Red sits in the low byte, green in the next and blue in the third, so 0x00FF00 gives green 255;
// bits above the third byte are dropped. A negative value gives an invalid QColor, which
// colorValue turns back into DefaultColor.
QColor colorFromValue(qint32 value) {
    if (value < 0)
        return {};
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

qint32 colorValue(const QColor& color) {
    if (!color.isValid())
        return DefaultColor;
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

namespace {

// "~name" is carried inside the program; resource names are lower case, style files are not.
QString resourcePath(const QString& name) {
    // The first character is the "~" marker. "~Arrow.png" is tried as ":/program/Arrow.png" first;
    // only if that does not exist is it tried as ":/program/arrow.png", unchecked, so a miss shows
    // up later as a failed read.
    const QString bare = name.mid(1);
    const QString exact = QStringLiteral(":/program/") + bare;
    if (QFile::exists(exact))
        return exact;
    return QStringLiteral(":/program/") + bare.toLower();
}

// Any name without "~" is used as a file path exactly as given.
QString imagePath(const QString& name) {
    if (name.startsWith(u'~'))
        return resourcePath(name);
    return name;
}

} // namespace

QPixmap loadImage(const QString& name) {
    // A blank name gives a null pixmap without touching the file system; callers test isNull.
    if (name.trimmed().isEmpty())
        return {};
    // The reader decides by content when the name's suffix says nothing Qt knows (".wmf").
    QImageReader reader(imagePath(name));
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    // Any failed read (missing file, unknown format) ends as the same null pixmap.
    if (image.isNull())
        return {};
    return QPixmap::fromImage(image);
}

// A leading "!" is dropped before loading. The cursor is written only on success, so after false
// the caller's cursor is unchanged.
bool loadCursor(const QString& name, QCursor* cursor) {
    QString file = name.trimmed();
    if (file.isEmpty())
        return false;
    if (file.startsWith(u'!'))
        file = file.mid(1);
    const QPixmap pixmap = loadImage(file);
    if (pixmap.isNull())
        return false;
    // The hot spot of the cursors we draw is the tip of the pointing finger, a third across.
    *cursor = QCursor(pixmap, pixmap.width() / 3, 1);
    return true;
}

// ---------------------------------------------------------------------------------------------

WindowControls::WindowControls(QWidget* window) : QObject(window), window_(window) {
    // existing() finds the registry by this exact object name among the window's direct children.
    setObjectName(QStringLiteral("orvalis-window-controls"));
    // Entry 0 is the window itself, so control(0) always resolves and parentWidgetFor(0) gives the
    // window.
    Control self;
    self.number = 0;
    self.kind = ControlKind::Window;
    self.widget = window;
    controls_.emplace(0, self);
}

WindowControls& WindowControls::of(QWidget* window) {
    Q_ASSERT(window);
    if (auto* existingControls = existing(window))
        return *existingControls;
    // The registry is created on first use as a child of the window, so Qt deletes it along with
    // the window.
    return *new WindowControls(window);
}

WindowControls* WindowControls::existing(const QWidget* window) {
    if (!window)
        return nullptr;
    // Only direct children are searched, so a registry belonging to a nested window is not taken
    // for this one's.
    return window->findChild<WindowControls*>(QStringLiteral("orvalis-window-controls"),
                                              Qt::FindDirectChildrenOnly);
}

WindowControls* WindowControls::holding(const QWidget* widget) {
    // The walk starts at the widget itself and gives the nearest ancestor window that has a
    // registry.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* controls = existing(w))
            return controls;
    return nullptr;
}

Control* WindowControls::find(int number) {
    auto it = controls_.find(number);
    return it == controls_.end() ? nullptr : &it->second;
}

const Control* WindowControls::control(int number) const {
    auto it = controls_.find(number);
    return it == controls_.end() ? nullptr : &it->second;
}

// An unknown parent, or one whose widget is gone, falls back to the window, so new widgets always
// get a parent.
QWidget* WindowControls::parentWidgetFor(int parent) const {
    if (QWidget* w = widget(parent))
        return w;
    return window_;
}

int WindowControls::insert(int number, ControlKind kind, QWidget* widget, QAction* action,
                           const QString& useLabel, int parent) {
    Control c;
    c.number = number;
    c.useLabel = useLabel;
    c.kind = kind;
    // An unregistered parent number becomes 0, the window.
    c.parent = control(parent) ? parent : 0;
    if (const Control* p = control(c.parent); p && c.parent != 0)
        c.onToolbar = p->kind == ControlKind::Toolbar || p->onToolbar;
    c.widget = widget;
    c.action = action;
    // hasIcon and isDefault are seeded from the widget as it stands at registration; later changes
    // go through setIcon and setDefault.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        c.hasIcon = !button->icon().isNull();
    if (auto* push = qobject_cast<QPushButton*>(widget))
        c.isDefault = push->isDefault();
    // The use label becomes the Qt object name of both the widget and the action.
    if (widget)
        widget->setObjectName(useLabel);
    if (action)
        action->setObjectName(useLabel);
    // emplace leaves an existing entry untouched, so callers must pass a free number. order_
    // records registration order for find(useLabel), and the signal is emitted only after the
    // entry exists.
    controls_.emplace(number, std::move(c));
    order_.push_back(number);
    emit controlAdded(number);
    return number;
}

int WindowControls::add(ControlKind kind, QWidget* widget, const QString& useLabel, int parent) {
    if (!widget)
        return 0;
    // Numbers count upward, skipping ones taken by addAt. With 1 and 2 taken and nextNumber_ at 1,
    // the loop stops at 3; 3 is used and nextNumber_ becomes 4.
    while (controls_.count(nextNumber_))
        ++nextNumber_;
    return insert(nextNumber_++, kind, widget, nullptr, useLabel, parent);
}

int WindowControls::addAt(int number, ControlKind kind, QWidget* widget, const QString& useLabel,
                          int parent) {
    // 0 belongs to the window and taken numbers are refused; both refusals return 0 and register
    // nothing.
    if (!widget || number == 0 || controls_.count(number))
        return 0;
    return insert(number, kind, widget, nullptr, useLabel, parent);
}

int WindowControls::addMenuItem(QAction* action, const QString& useLabel) {
    if (!action)
        return 0;
    // Menu numbers count downward, skipping taken ones. Menu items have no widget and are always
    // parented to the window.
    while (controls_.count(nextMenuNumber_))
        --nextMenuNumber_;
    return insert(nextMenuNumber_--, ControlKind::MenuItem, nullptr, action, useLabel, 0);
}

QWidget* WindowControls::addTab(int sheet, const QString& useLabel, const QString& text) {
    // Returns nullptr when the sheet number is not a QTabWidget.
    auto* tabs = widget<QTabWidget>(sheet);
    if (!tabs)
        return nullptr;
    // addTab reparents the page into the tab widget. The page is registered as a Tab under the
    // sheet, which onTab, currentTab and showsTabs rely on.
    auto* page = new QWidget;
    tabs->addTab(page, text);
    add(ControlKind::Tab, page, useLabel, sheet);
    return page;
}

void WindowControls::remove(int number) {
    // The window entry cannot be removed. The widget is only forgotten, not deleted, and children
    // keep the removed number as their parent.
    if (number == 0 || !controls_.erase(number))
        return;
    std::erase(order_, number);
}

QWidget* WindowControls::widget(int number) const {
    const Control* c = control(number);
    // The QPointer reads as null once the widget has been destroyed, even while its entry remains.
    return c ? c->widget.data() : nullptr;
}

QAction* WindowControls::action(int number) const {
    const Control* c = control(number);
    return c ? c->action.data() : nullptr;
}

int WindowControls::number(const QWidget* widget) const {
    // Walking up the parents makes a child inside a control, such as a combo's line edit, map to
    // that control. Reaching the window, or leaving it, gives 0. Each step scans every entry.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == window_)
            return 0;
        for (const auto& [n, c] : controls_)
            if (n != 0 && c.widget == w)
                return n;
    }
    return 0;
}

int WindowControls::find(const QString& useLabel) const {
    // Matching ignores case, and the earliest registered control wins when labels repeat; 0 means
    // no match.
    for (int n : order_)
        if (controls_.at(n).useLabel.compare(useLabel, Qt::CaseInsensitive) == 0)
            return n;
    return 0;
}

ControlKind WindowControls::kind(int number) const {
    const Control* c = control(number);
    // An unknown number reports Other.
    return c ? c->kind : ControlKind::Other;
}

QString WindowControls::useLabel(int number) const {
    const Control* c = control(number);
    return c ? c->useLabel : QString();
}

int WindowControls::parent(int number) const {
    const Control* c = control(number);
    return c ? c->parent : 0;
}

bool WindowControls::onToolbar(int number) const {
    const Control* c = control(number);
    return c && c->onToolbar;
}

bool WindowControls::onTab(int number) const {
    // The registry only accepts parents registered earlier, so the walk ends; the guard keeps a
    // parent chain altered by remove() from looping all the same.
    const Control* c = control(number);
    // The walk stops on reaching the window entry, whose number is 0.
    for (int guard = 0; c && c->number != 0 && guard < 1000; ++guard) {
        const Control* p = c->parent ? control(c->parent) : nullptr;
        if (!p)
            return false;
        if (p->kind == ControlKind::Tab)
            return true;
        c = p;
    }
    return false;
}

// --- State -------------------------------------------------------------------------------------

bool WindowControls::hidden(int number) const {
    const Control* c = control(number);
    if (!c)
        return false;
    // A menu item answers through its action. A widget answers through isHidden, its own hidden
    // flag rather than whether an ancestor is hidden.
    if (c->action)
        return !c->action->isVisible();
    return c->widget && c->widget->isHidden();
}

void WindowControls::setHidden(int number, bool hidden) {
    Control* c = find(number);
    if (!c)
        return;
    if (c->action)
        c->action->setVisible(!hidden);
    else if (c->widget)
        c->widget->setHidden(hidden);
}

bool WindowControls::disabled(int number) const {
    const Control* c = control(number);
    if (!c)
        return false;
    if (c->action)
        return !c->action->isEnabled();
    return c->widget && c->widget->testAttribute(Qt::WA_Disabled);
}

void WindowControls::setDisabled(int number, bool disabled) {
    Control* c = find(number);
    if (!c)
        return;
    if (c->action)
        c->action->setEnabled(!disabled);
    else if (c->widget)
        c->widget->setDisabled(disabled);
}

bool WindowControls::readOnly(int number) const {
    const Control* c = control(number);
    if (!c || !c->widget)
        return false;
    // Editor widgets report their own read-only flag; other widgets, including combo boxes, report
    // the flag stored by setReadOnly.
    if (auto* e = qobject_cast<QLineEdit*>(c->widget))
        return e->isReadOnly();
    if (auto* e = qobject_cast<QAbstractSpinBox*>(c->widget))
        return e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(c->widget))
        return e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(c->widget))
        return e->isReadOnly();
    return c->readOnly;
}

void WindowControls::setReadOnly(int number, bool readOnly) {
    Control* c = find(number);
    if (!c)
        return;
    // The flag is stored for every control, so those with no editor can still answer readOnly.
    c->readOnly = readOnly;
    if (auto* e = qobject_cast<QLineEdit*>(c->widget))
        e->setReadOnly(readOnly);
    else if (auto* e = qobject_cast<QAbstractSpinBox*>(c->widget))
        e->setReadOnly(readOnly);
    else if (auto* e = qobject_cast<QTextEdit*>(c->widget))
        e->setReadOnly(readOnly);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(c->widget))
        e->setReadOnly(readOnly);
    else if (auto* e = qobject_cast<QComboBox*>(c->widget); e && e->lineEdit())
        e->lineEdit()->setReadOnly(readOnly);
}

bool WindowControls::required(int number) const {
    const Control* c = control(number);
    return c && c->required;
}

void WindowControls::setRequired(int number, bool required) {
    // The required flag is only recorded; it does not change the widget.
    if (Control* c = find(number))
        c->required = required;
}

bool WindowControls::isDefault(int number) const {
    const Control* c = control(number);
    if (!c)
        return false;
    // A push button's own default state wins, so a change made directly on the button is still
    // seen.
    if (auto* push = qobject_cast<QPushButton*>(c->widget))
        return push->isDefault();
    return c->isDefault;
}

void WindowControls::setDefault(int number, bool isDefault) {
    Control* c = find(number);
    if (!c)
        return;
    c->isDefault = isDefault;
    if (auto* push = qobject_cast<QPushButton*>(c->widget))
        push->setDefault(isDefault);
}

bool WindowControls::hasIcon(int number) const {
    const Control* c = control(number);
    return c && c->hasIcon;
}

void WindowControls::setIcon(int number, const QIcon& icon) {
    Control* c = find(number);
    if (!c)
        return;
    // An icon that draws nothing still makes the control an icon control.
    c->hasIcon = true;
    // Only buttons and actions display the icon; other controls just record that they have one.
    if (auto* button = qobject_cast<QAbstractButton*>(c->widget))
        button->setIcon(icon);
    else if (c->action)
        c->action->setIcon(icon);
}

// --- Look --------------------------------------------------------------------------------------

qint32 WindowControls::background(int number) const {
    const Control* c = control(number);
    return c ? c->background : DefaultColor;
}

void WindowControls::setBackground(int number, qint32 color) {
    if (Control* c = find(number)) {
        // Any negative colour is stored as DefaultColor. Each look setter then calls showLook with
        // the whole record, not only the changed property.
        c->background = color < 0 ? DefaultColor : color;
        showLook(*c);
    }
}

qint32 WindowControls::textColor(int number) const {
    const Control* c = control(number);
    return c ? c->textColor : DefaultColor;
}

void WindowControls::setTextColor(int number, qint32 color) {
    if (Control* c = find(number)) {
        c->textColor = color < 0 ? DefaultColor : color;
        showLook(*c);
    }
}

bool WindowControls::transparent(int number) const {
    const Control* c = control(number);
    return c && c->transparent;
}

void WindowControls::setTransparent(int number, bool transparent) {
    if (Control* c = find(number)) {
        c->transparent = transparent;
        showLook(*c);
    }
}

bool WindowControls::flat(int number) const {
    const Control* c = control(number);
    return c && c->flat;
}

void WindowControls::setFlat(int number, bool flat) {
    if (Control* c = find(number)) {
        c->flat = flat;
        showLook(*c);
    }
}

QString WindowControls::cursor(int number) const {
    const Control* c = control(number);
    return c ? c->cursor : QString();
}

void WindowControls::setCursor(int number, const QString& cursorName) {
    if (Control* c = find(number)) {
        c->cursor = cursorName;
        showLook(*c);
    }
}

QString WindowControls::wallpaper(int number) const {
    const Control* c = control(number);
    return c ? c->wallpaper : QString();
}

int WindowControls::wallpaperType(int number) const {
    const Control* c = control(number);
    // An unknown control reports the stretched wallpaper type.
    return c ? c->wallpaperType : WallpaperStretched;
}

void WindowControls::setWallpaper(int number, const QString& imageName, int type) {
    if (Control* c = find(number)) {
        c->wallpaper = imageName;
        // The type is stored as given, without a range check.
        c->wallpaperType = type;
        showLook(*c);
    }
}

QString WindowControls::picture(int number) const {
    const Control* c = control(number);
    return c ? c->picture : QString();
}

void WindowControls::setPicture(int number, const QString& imageName) {
    if (Control* c = find(number)) {
        c->picture = imageName;
        showLook(*c);
    }
}

bool WindowControls::isModal() const {
    // The window counts as modal if either the stored flag or Qt's own modality says so.
    return modal_ || window_->isModal();
}

int WindowControls::currentTab(int sheet) const {
    auto* tabs = widget<QTabWidget>(sheet);
    // Maps the current page back to its Tab number through number(). This gives 0 when the number
    // is not a tab widget or the sheet has no pages, because a null widget gives 0.
    return tabs ? number(tabs->currentWidget()) : 0;
}

bool WindowControls::showsTabs(int sheetOrTab) const {
    int sheet = sheetOrTab;
    // A tab number is first taken to its sheet. The answer is whether the tab bar itself is
    // hidden, regardless of its parents.
    if (kind(sheet) == ControlKind::Tab)
        sheet = parent(sheet);
    auto* tabs = widget<QTabWidget>(sheet);
    return tabs && !tabs->tabBar()->isHidden();
}

} // namespace orvalis
