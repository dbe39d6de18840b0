#pragma once

#include "components/WindowProcedure.h"

#include <QPointer>
#include <QTimer>

namespace orvalis {

// The colour-depth line of the splash and About windows for a colour depth: 1 "16 colors",
// 2 "256 colors", 3 "more than 256 colors", anything else (styling off, an odd override) empty.
QString colorDepthText(int colorDepth);

// The layout the splash and About windows share: the program's name, where it comes from and who
// made it, a picture, and the colour depth the styling works with (read when the window opens).
class InformationWindow : public WindowProcedure {
    Q_OBJECT
public:
    InformationWindow(Context& ctx, QString name, int category);

    // The colour-depth text as it was when the window opened.
    const QString& depthText() const { return depth_; }

protected:
    void buildWindow() override;

private:
    QString depth_;
};

// The window shown while the frame opens. It closes itself after `showTime` milliseconds, on a
// click (left, left double or right) anywhere on it, and when another window is activated.
// It lies over `over` (the frame), frameless.
class SplashWindow : public InformationWindow {
    Q_OBJECT
public:
    static constexpr int ShowTime = 15000;

    SplashWindow(Context& ctx, QWidget* over, int showTime = ShowTime);

    const QTimer& timer() const { return timer_; }

protected:
    QWidget* createWindow() override;
    void opened() override;
    bool takeEvent(QEvent* event) override;

private:
    void closeLater();

    QPointer<QWidget> over_;
    QTimer timer_;
};

// The About window, opened from the Help menu; it stays until the user closes it.
class AboutOrvalis : public InformationWindow {
    Q_OBJECT
public:
    explicit AboutOrvalis(Context& ctx);

protected:
    // It has no control that takes the keyboard: the window takes it itself, so Esc reaches it.
    void opened() override;
    // Esc closes it.
    bool takeEvent(QEvent* event) override;
};

} // namespace orvalis
