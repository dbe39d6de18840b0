#pragma once

#include <QPointer>
#include <QWidget>

namespace orvalis {

class WindowControls;

// A frame drawn round the control of a window that has the keyboard focus, where the control's
// own look shows none or little: a list, the selected tab of a sheet's tab row, and a button
// (drawn over a picture, or the default button's thick frame). It lies over the control, takes no
// mouse and no focus, and follows the control as it moves, resizes, hides or goes. Styled or not, a
// keyboard user always sees where the focus is.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    explicit FocusRing(WindowControls& window);

    // Frames `focused` when it needs a frame; otherwise (or for nullptr) the ring hides.
    void follow(QWidget* focused);
    // The control framed now, or nullptr.
    QWidget* target() const { return target_; }
    // Whether `w`'s own look shows no focus, so that the ring frames it.
    bool frames(const QWidget* w) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void aim(QWidget* focused);
    void place();

    WindowControls& controls_;
    QPointer<QWidget> target_;
    bool settling_ = false;
};

} // namespace orvalis
