#pragma once

#include "styling/FocusRing.h"
#include "styling/WindowStyle.h"

#include <QObject>
#include <QPointer>

#include <map>

namespace orvalis {

// Keeps a window's side of the styling contract once the window is open and its controls are
// registered: applies the style of its category, colours the tabs of its sheets at once and
// whenever the selection changes, keeps the button pictures on their buttons (size, place and
// hidden state) and moves the highlighted picture with the keyboard focus and the window's
// activation. Create it after restoring the window's position; it lives as long as the window's
// registry.
class WindowStyler : public QObject {
    Q_OBJECT
public:
    WindowStyler(QWidget* window, int category);

    int category() const { return category_; }
    // The picture control showing the highlighted picture, or 0.
    qint32 highlightedImage() const { return highlighted_; }
    // The control that had the keyboard focus last, or 0.
    qint32 lastFocused() const { return lastFocused_; }
    // The tab last coloured as selected in `sheet`, or 0.
    int currentTab(int sheet) const;

    // Styles the window again (the frame after the File menu's style commands).
    void restyle();

    // The frame drawn round the focused control where its own look shows no focus.
    FocusRing* focusRing() const { return ring_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchControls();
    void colourSheet(int sheet);
    void focusChanged(QWidget* now);
    void activationChanged(bool active);

    WindowControls& controls_;
    int category_;
    qint32 highlighted_ = 0;
    qint32 lastFocused_ = 0;
    bool active_ = false;
    std::map<int, int> currentTabs_;
    std::map<int, QPointer<QWidget>> watched_;
    QPointer<FocusRing> ring_;
};

} // namespace orvalis
