/*
 * Runs one procedure's window from start to finish: start opens the declared tables, takes the
 * request from the context, builds the window, puts it in an MDI area or on its own, restores its
 * saved placement and shows it. Every event of the window passes first through eventFilter, which
 * turns an AcceptedEvent into takeAccepted, holds a close back while a called window is open or
 * closing() refuses, and hands the rest to takeEvent. call starts a callee that owns itself and
 * disables this window until the callee's finish enables it again, gives the focus back and runs
 * the continuation with the response. Request and Response travel through ctx_.glo, and finish
 * runs once per procedure and then deletes it later.
 */
#include "components/WindowProcedure.h"

#include "components/Help.h"
#include "components/WindowBuilder.h"
#include "data/Context.h"
#include "data/ErrorReporter.h"
#include "data/TableObject.h"
#include "runtime/IniFile.h"
#include "runtime/Paths.h"
#include "runtime/window/WindowEngine.h"
#include "runtime/window/WindowPlacement.h"
#include "styling/WindowStyler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace orvalis {

QEvent::Type AcceptedEvent::eventType() {
    // Registered on the first call only; every later call returns the same type.
    static const int type = QEvent::registerEventType();
    return QEvent::Type(type);
}

namespace {
// Set on the procedure's window and pointing at the procedure; of() finds a procedure by reading
// it up the parent chain.
const char* const kProcedureProperty = "orvalisProcedure";
} // namespace

WindowProcedure::WindowProcedure(Context& ctx, QString name, int category)
    : ctx_(ctx), name_(std::move(name)), category_(category) {}

// A window that outlives its procedure loses the filter and the property, so events and of() no
// longer reach this object.
WindowProcedure::~WindowProcedure() {
    if (window_) {
        window_->removeEventFilter(this);
        window_->setProperty(kProcedureProperty, QVariant());
    }
}

WindowProcedure* WindowProcedure::startOnNewContext(std::unique_ptr<Context> ctx,
                                                    std::unique_ptr<WindowProcedure> procedure,
                                                    QMdiArea* area) {
    // From here the procedure owns itself and ends with deleteLater in finish; it keeps the
    // context alive as long as itself.
    WindowProcedure* p = procedure.release();
    p->ownedContext_ = std::move(ctx);
    p->start(area);
    return p;
}

void WindowProcedure::call(std::unique_ptr<WindowProcedure> callee, int request,
                           Continuation then) {
    // The callee owns itself until its finish; caller_ and continuation_ are how it reports back.
    WindowProcedure* c = callee.release();
    c->caller_ = this;
    c->continuation_ = std::move(then);
    callee_ = c;
    // Disabling the window takes the focus off its controls; remember where it was.
    focusBeforeCall_ = window_ ? window_->focusWidget() : nullptr;
    setWaiting(true);
    // Set before start, because start reads the request first and then clears it.
    ctx_.glo.Request = request;
    // The callee opens in the same MDI area, or as a top-level window when this one has none.
    c->start(childArea());
}

void WindowProcedure::declare(WindowDeclaration declaration) {
    // Must come before start, since openTables and buildWindow read it there.
    declaration_ = std::make_unique<WindowDeclaration>(std::move(declaration));
}

int WindowProcedure::declared(const QString& useLabel) const {
    // Gives 0 while there is no window; callers treat 0 as no such control.
    return window_ ? controls().find(useLabel) : 0;
}

void WindowProcedure::buildWindow() {
    if (declaration_)
        WindowBuilder::build(*this, *declaration_);
}

bool WindowProcedure::openTables() {
    if (!declaration_)
        return true;
    const std::vector<TableId>& tables = declaration_->tables;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // On a failure the tables already opened are closed in reverse: with A, B, C and C failing
        // at i = 2, the loop closes B and then A.
        if (!tableObject(tables[i]).open(ctx_)) {
            while (i-- > 0)
                tableObject(tables[i]).close(ctx_);
            return false;
        }
    }
    return true;
}

void WindowProcedure::closeTables() {
    if (!declaration_)
        return;
    const std::vector<TableId>& tables = declaration_->tables;
    // Reverse of the opening order, skipping any table that is not open.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        if (tableObject(*it).isOpen(ctx_))
            tableObject(*it).close(ctx_);
}

bool WindowProcedure::takeDeclaredButton(int control) {
    // Without this, control 0 would match an absent ?CLOSE or ?HELP, whose lookup also gives 0.
    if (!declaration_ || control == 0)
        return false;
    if (control == declared(QStringLiteral("?CLOSE"))) {
        setResponse(RequestCancelled);
        closeWindow();
        return true;
    }
    if (control == declared(QStringLiteral("?HELP")) || control == ToolHelp) {
        // Help with no topic is still taken, so it shows nothing rather than falling through.
        if (!declaration_->helpTopic.isEmpty())
            showHelp(declaration_->helpTopic);
        return true;
    }
    return false;
}

bool WindowProcedure::takeDeclaredKey(QEvent* event) {
    if (!window_ || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    // A plain Escape presses ?CANCEL if declared, else ?CLOSE, the same way as their click; any
    // other key passes on.
    for (const char* label : {"?CANCEL", "?CLOSE"})
        if (const int button = declared(QString::fromLatin1(label))) {
            takeAccepted(button);
            return true;
        }
    return false;
}

QWidget* WindowProcedure::createWindow() {
    return new QWidget;
}

QMdiArea* WindowProcedure::childArea() const {
    // Null for a top-level window, so a callee it starts is top-level too.
    return subWindow_ ? subWindow_->mdiArea() : nullptr;
}

void WindowProcedure::setWaiting(bool waiting) {
    if (window_)
        window_->setEnabled(!waiting);
}

namespace {

// Record-layer messages name the procedure the user is working in. Several procedures, each on a
// Context of its own, may be open at once, so the name follows the focus: the innermost procedure
// of the window the focus moves into, not whichever window started last.
void nameProceduresByFocus() {
    // Connected once for the whole application on the first start; without a QApplication nothing
    // is connected, and no later call tries again.
    static const bool following = [] {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (app == nullptr)
            return false;
        QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
            // Focus moving to nothing or to a hidden widget leaves the name as it is.
            if (now == nullptr || !now->isVisible())
                return;
            if (WindowProcedure* procedure = WindowProcedure::of(now);
                procedure && procedure->isOpen())
                ErrorReporter::instance().setProcedureName(procedure->innermost()->name());
        });
        return true;
    }();
    (void)following;
}

} // namespace

WindowProcedure* WindowProcedure::of(const QWidget* widget) {
    // The property sits on the procedure's window, not on its MDI frame, so a frame is followed
    // down into its content widget.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProcedureProperty);
        if (v.isValid())
            return static_cast<WindowProcedure*>(v.value<QObject*>());
        if (auto* sub = qobject_cast<const QMdiSubWindow*>(w); sub && sub->widget())
            return of(sub->widget());
    }
    return nullptr;
}

WindowProcedure* WindowProcedure::innermost() {
    WindowProcedure* p = this;
    // Follows the chain of calls to the last callee, the window that is waiting for the user.
    while (p->callee_)
        p = p->callee_;
    return p;
}

WindowControls& WindowProcedure::controls() const {
    return WindowControls::of(window_);
}

void WindowProcedure::post(int control) {
    if (window_)
        QCoreApplication::postEvent(window_, new AcceptedEvent(control));
}

void WindowProcedure::closeWindow() {
    if (subWindow_)
        subWindow_->close();
    else if (window_)
        window_->close();
}

void WindowProcedure::acceptOnClick(int control) {
    auto* button = controls().widget<QAbstractButton>(control);
    // A declared form's OK is registered by the builder and again as the form's button: one click
    // is still one accepted event (a refused save says why once).
    if (!button || button->property("acceptsOnClick").toBool())
        return;
    button->setProperty("acceptsOnClick", true);
    connect(button, &QAbstractButton::clicked, this, [this, control] { takeAccepted(control); });
}

void WindowProcedure::start(QMdiArea* area) {
    nameProceduresByFocus();
    ErrorReporter::instance().setProcedureName(name_);
    // Taken and cleared, so the request does not carry over into a later start on the same
    // context.
    request_ = ctx_.glo.Request;
    ctx_.glo.Request = 0;
    ctx_.glo.Response = 0;
    if (!openTables()) {
        // Nothing opened: the caller continues once this call has unwound.
        response_ = 2;
        // finish waits for the next event-loop pass, so call() returns before the continuation
        // runs.
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }
    if (!takeRequest()) {
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }

    window_ = createWindow();
    // Closing deletes the window, and its destroyed signal calls finish, which returns at once if
    // it already ran.
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setProperty(kProcedureProperty, QVariant::fromValue<QObject*>(this));
    WindowControls::of(window_);
    buildWindow();
    // Installed after building, so events sent while the controls are made do not reach the
    // filter.
    window_->installEventFilter(this);
    connect(window_, &QObject::destroyed, this, [this] { finish(); });

    QWidget* placed = window_;
    if (area) {
        // Placement, icon and showing then apply to the MDI frame and not to the bare window.
        subWindow_ = area->addSubWindow(window_);
        subWindow_->setAttribute(Qt::WA_DeleteOnClose);
        subWindow_->setWindowIcon(window_->windowIcon());
        placed = subWindow_;
    }
    // A saved placement under the procedure's name wins; only without one does an MDI window go
    // beside its caller.
    if (!WindowPlacement::restore(IniFile(Paths::projectIni()), name_, placed) && subWindow_)
        placeBesideCaller();
    // Installed after our own filter, so the styling sees every event first.
    styler_ = new WindowStyler(window_, category_);
    placed->show();
    if (subWindow_)
        area->setActiveSubWindow(subWindow_);
    else
        window_->activateWindow();
    // Runs once the window is shown and active.
    opened();
}

void WindowProcedure::placeBesideCaller() {
    // A window called from another opens beside it, a little down and right, and wholly inside
    // the frame where it fits; the area would otherwise put it wherever its cascade has reached.
    QMdiArea* area = subWindow_->mdiArea();
    const QWidget* callerWindow = caller_ ? caller_->subWindow_.data() : nullptr;
    if (!area || !callerWindow)
        return;
    // Grown to at least its size hint before it is fitted into the area.
    subWindow_->resize(subWindow_->sizeHint().expandedTo(subWindow_->size()));
    const QSize room = area->viewport()->size();
    const int step =
        subWindow_->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, subWindow_);
    QPoint at = callerWindow->pos() + QPoint(step, step);
    // Clamped so the whole frame is inside the viewport: with room 800 by 600, a 300 by 200 frame
    // and the caller at (600, 50) with step 20, (620, 70) becomes (500, 70); a frame larger than
    // the room goes to 0.
    at.setX(std::max(0, std::min(at.x(), room.width() - subWindow_->width())));
    at.setY(std::max(0, std::min(at.y(), room.height() - subWindow_->height())));
    subWindow_->move(at);
}

bool WindowProcedure::eventFilter(QObject* watched, QEvent* event) {
    // Only the procedure's own window is handled here.
    if (watched != window_)
        return QObject::eventFilter(watched, event);
    if (event->type() == AcceptedEvent::eventType()) {
        takeAccepted(static_cast<AcceptedEvent*>(event)->control());
        return true;
    }
    if (event->type() == QEvent::Close) {
        if (callee_) {
            // A window waits for the window it called; bring that one forward instead.
            event->ignore();
            WindowProcedure* waiting = innermost();
            if (waiting->subWindow_ && waiting->subWindow_->mdiArea())
                waiting->subWindow_->mdiArea()->setActiveSubWindow(waiting->subWindow_);
            else if (waiting->window_)
                waiting->window_->activateWindow();
            return true;
        }
        // Once finish is running the close goes ahead without asking closing() again.
        if (!finishing_ && !closing()) {
            event->ignore();
            return true;
        }
        IniFile ini(Paths::projectIni());
        // Saves the frame that restore placed, the MDI frame when there is one.
        WindowPlacement::save(ini, name_,
                              subWindow_ ? static_cast<QWidget*>(subWindow_) : window_.data());
        finish();
        // finish runs before the window is deleted; letting the close through then lets
        // WA_DeleteOnClose delete it.
        return false;
    }
    // Everything else goes to takeEvent; what it returns decides whether the event stops here.
    return takeEvent(event);
}

void WindowProcedure::takeFocusBack() {
    QWidget* target = focusBeforeCall_;
    focusBeforeCall_ = nullptr;
    // A widget takes the focus only if it is a visible, enabled descendant of the window that
    // accepts Tab focus.
    const auto takes = [this](const QWidget* w) {
        return w && w != window_ && window_->isAncestorOf(w) && w->isVisibleTo(window_) &&
               w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
    };
    if (!takes(target)) {
        target = nullptr;
        // With the old widget gone or unfit, the first fitting widget on the focus chain gets the
        // focus; the walk ends when it comes back round to the window.
        for (QWidget* w = window_->nextInFocusChain(); w && w != window_; w = w->nextInFocusChain())
            if (takes(w)) {
                target = w;
                break;
            }
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void WindowProcedure::handActivationBack() {
    // Only a top-level window hands activation on, and only while it is the active window or no
    // window is active.
    if (!window_ || !window_->isWindow())
        return;
    if (QWidget* active = QApplication::activeWindow(); active && active != window_)
        return;
    QWidget* next = nullptr;
    // The caller's top-level window is preferred; without a caller, the parent's.
    if (caller_ && caller_->window_)
        next = caller_->window_->window();
    else if (window_->parentWidget())
        next = window_->parentWidget()->window();
    if (next && next->isVisible())
        next->activateWindow();
}

void WindowProcedure::finish() {
    // finish can be reached from a failed start, from the close and from destroyed; only the first
    // call does anything.
    if (finishing_)
        return;
    finishing_ = true;
    if (window_)
        window_->removeEventFilter(this);
    if (callee_)
        callee_->caller_ = nullptr; // the program is ending: nobody is left to continue
    closeTables();
    // The caller reads the response from the context after the callee has ended.
    ctx_.glo.Response = response_;
    ErrorReporter::instance().setProcedureName(caller_ ? caller_->name_ : QString());
    emit finished(response_);
    handActivationBack();
    if (WindowProcedure* caller = caller_) {
        caller->callee_ = nullptr;
        if (caller->window_) {
            // The caller is enabled, brought forward and given its focus back before its
            // continuation runs, so the continuation finds it ready.
            caller->setWaiting(false);
            if (caller->subWindow_ && caller->subWindow_->mdiArea())
                caller->subWindow_->mdiArea()->setActiveSubWindow(caller->subWindow_);
            caller->takeFocusBack();
        }
        // Moved out first, so the continuation runs from a local copy.
        Continuation then = std::move(continuation_);
        if (then)
            then(response_);
    }
    // Deleted on a later event-loop pass, after the current signal or event handler has returned.
    deleteLater();
}

} // namespace orvalis
