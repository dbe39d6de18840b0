/*
 * Builds the content shared by the splash and About windows, and the behaviour where they differ.
 * InformationWindow::buildWindow reads the colour depth from the style settings and creates
 * labels, a line and a picture through the window's controls under their use labels. It places
 * them at fixed positions on a fixed-size window. SplashWindow adds a frameless tool window over
 * the frame, a single-shot timer started when it opens, and event handling that closes it on a
 * click, on deactivation or on a key. The About window takes the keyboard focus itself so that Esc
 * reaches takeEvent.
 */
#include "app/InformationWindow.h"

#include "runtime/IniFile.h"
#include "runtime/Paths.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <memory>

namespace orvalis {

// Codes 0, 4 or any other value give an empty string, so the depth label is blank, as after
// DisableVestoria sets the depth to 0.
QString colorDepthText(int colorDepth) {
    switch (colorDepth) {
    case 1:
        return QStringLiteral("16 colors");
    case 2:
        return QStringLiteral("256 colors");
    case 3:
        return QStringLiteral("more than 256 colors");
    default:
        return QString();
    }
}

InformationWindow::InformationWindow(Context& ctx, QString name, int category)
    : WindowProcedure(ctx, std::move(name), category) {}

void InformationWindow::buildWindow() {
    // Read once here, so depthText keeps the value from when the window was built even after a
    // later restyle. The longest text, "more than 256 colors", is exactly 20 characters, so
    // left(20) cuts none of the three.
    depth_ = colorDepthText(styleSettings().COLORDEPTH).left(20);
    QWidget* w = window();
    w->setWindowTitle(QString());
    WindowControls& c = controls();

    const auto font = [](int points, bool bold) {
        QFont f(QStringLiteral("Arial"), points);
        f.setBold(bold);
        return f;
    };
    // Each text is created through the window's controls under its kind and use label, then given
    // its text and font.
    const auto label = [&](ControlKind kind, const char* useLabel, const QString& text,
                           const QFont& f) {
        auto* l = c.create<QLabel>(kind, QString::fromLatin1(useLabel));
        l->setText(text);
        l->setFont(f);
        return l;
    };

    auto* origin = label(ControlKind::Prompt, "?PROMPT1",
                         QStringLiteral("A desktop program for planning projects"), font(9, false));
    auto* name =
        label(ControlKind::String, "?STRING2:2", QStringLiteral("Orvalis"), font(14, true));
    auto* firstBy = label(ControlKind::String, "?PORTEDLINE2:2",
                          QStringLiteral("First written as a small example of project planning"),
                          font(10, true));
    auto* adaptedBy = label(ControlKind::String, "?PORTEDLINE1",
                            QStringLiteral("Rebuilt for Linux with Qt by the Orvalis developers"),
                            font(10, true));
    auto* line = c.create<QFrame>(ControlKind::Line, QStringLiteral("?LINE1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* image = c.create<QLabel>(ControlKind::Image, QStringLiteral("?IMAGE1"));
    // The control is looked up again by the use label it was just created under.
    c.setPicture(c.find(QStringLiteral("?IMAGE1")), QStringLiteral("~vestoria.bmp"));
    auto* story = label(ControlKind::Prompt, "?PROMPT2",
                        QStringLiteral("Then Vestoria was added.   The only other change to the "
                                       "original app was the addition of some items in the File "
                                       "Menu."),
                        font(9, false));
    // Word wrap lets the long text take two lines in its 42-pixel-high box.
    story->setWordWrap(true);
    auto* using_ = label(ControlKind::String, "?STRING6",
                         QStringLiteral("This computer is currently using :"), font(10, true));
    auto* depth = label(ControlKind::String, "?DEPTH", depth_, font(12, true));

    // Laid out on a fixed 4:3 card. The picture sits in the middle, where the styling's wallpaper
    // has its emblem, and covers it; the texts keep to the bands above and below.
    w->setFixedSize(600, 450);
    // The line split across using_ and depth is left out here; those two are aligned against each
    // other below.
    for (QLabel* l : {origin, name, firstBy, adaptedBy, story})
        l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    origin->setGeometry(20, 14, 560, 20);
    name->setGeometry(20, 36, 560, 30);
    firstBy->setGeometry(20, 72, 560, 22);
    adaptedBy->setGeometry(20, 96, 560, 22);
    // 240 by 180 is itself 4:3. Its centre, 180 + 120 = 300 and 135 + 90 = 225, is the centre of
    // the 600 by 450 card.
    image->setGeometry(180, 135, 240, 180);
    line->setGeometry(28, 330, 544, 3);
    story->setGeometry(28, 340, 544, 42);
    using_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // using_ ends at x 306 and depth starts at 314, so the two read as one line with a gap near
    // the middle.
    using_->setGeometry(20, 394, 286, 30);
    depth->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    depth->setGeometry(314, 394, 266, 30);
}

SplashWindow::SplashWindow(Context& ctx, QWidget* over, int showTime)
    : InformationWindow(ctx, QStringLiteral("SplashWindow"), CategorySplash), over_(over) {
    // Fires once, showTime milliseconds after opened() starts it, not after construction.
    timer_.setSingleShot(true);
    timer_.setInterval(showTime);
    connect(&timer_, &QTimer::timeout, this, &SplashWindow::closeLater);
}

QWidget* SplashWindow::createWindow() {
    // Frameless and kept above the frame, like a card laid on it.
    auto* w = new QWidget(over_, Qt::Tool | Qt::FramelessWindowHint);
    // Showing the splash activates it, so a later WindowDeactivate means another window was
    // chosen.
    w->setAttribute(Qt::WA_ShowWithoutActivating, false);
    return w;
}

void SplashWindow::opened() {
    // Centred on the frame the first time; later where it was last.
    if (over_ && !IniFile(Paths::projectIni()).hasKey(name(), QStringLiteral("Maximize"))) {
        const QRect frame = over_->frameGeometry();
        QRect r = window()->frameGeometry();
        r.moveCenter(frame.center());
        window()->move(r.topLeft());
    }
    window()->raise();
    window()->activateWindow();
    timer_.start();
}

void SplashWindow::closeLater() {
    // A close request posted to the window, handled once the event at hand is through.
    QMetaObject::invokeMethod(this, &SplashWindow::closeWindow, Qt::QueuedConnection);
}

bool SplashWindow::takeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        // Left press or double-click, and right press only: a right double-click, like any other
        // button, is passed on untaken.
        if (button == Qt::LeftButton ||
            (button == Qt::RightButton && event->type() == QEvent::MouseButtonPress)) {
            closeLater();
            return true;
        }
        return false;
    }
    case QEvent::WindowDeactivate:
        // Another window (most often the frame) was activated.
        closeLater();
        // Returns false so the deactivation is still handled normally.
        return false;
    case QEvent::KeyPress: {
        // Typing is meant for the frame (the splash has nothing to type into): the splash gives
        // way and the key goes where the frame's keyboard focus is, so nothing typed is lost.
        closeLater();
        QWidget* target = over_ ? over_->focusWidget() : nullptr;
        // The key is dropped when there is no frame or it has no focus. The focus widget can lie
        // inside the splash, which is the frame's child; sending there would bring the key back
        // here.
        if (target && !window()->isAncestorOf(target)) {
            // The caller keeps the original event, so a copy is sent. sendEvent delivers it at
            // once, and the unique_ptr deletes it afterwards.
            std::unique_ptr<QEvent> copy(event->clone());
            QCoreApplication::sendEvent(target, copy.get());
        }
        return true;
    }
    default:
        return false;
    }
}

AboutOrvalis::AboutOrvalis(Context& ctx)
    : InformationWindow(ctx, QStringLiteral("AboutOrvalis"), CategoryAbout) {}

void AboutOrvalis::opened() {
    // StrongFocus lets the window itself hold the focus that setFocus then gives it.
    window()->setFocusPolicy(Qt::StrongFocus);
    window()->setFocus(Qt::OtherFocusReason);
}

bool AboutOrvalis::takeEvent(QEvent* event) {
    // Every event other than an Esc key press is left to normal handling.
    if (event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    closeWindow();
    return true;
}

} // namespace orvalis
