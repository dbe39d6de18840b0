#pragma once

#include <QEvent>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QMdiArea;

namespace orvalis {

class Context;
class WindowControls;
struct WindowDeclaration;
class WindowStyler;

// The event a control raises when the user activates it, and the event the frame's toolbar posts
// to the active child window with the toolbar button's number.
class AcceptedEvent : public QEvent {
public:
    static QEvent::Type eventType();
    explicit AcceptedEvent(int control) : QEvent(eventType()), control_(control) {}
    int control() const { return control_; }

private:
    int control_;
};

// One window procedure: a window with the program's lifecycle.
//
// Starting it names it to the error reporter, takes glo.Request as its own request and clears
// glo.Request and glo.Response, opens its tables, builds its window, restores the window's
// placement from project.INI under the procedure's name, hands the window to the styling with its
// category and shows it. Closing it saves the placement, closes its tables and leaves its outcome
// in glo.Response; then the caller, if any, continues with that outcome.
//
// A procedure started from the frame runs in a Context of its own (a logical thread); a procedure
// called from another runs in its caller's Context, and its caller's window is disabled until it
// returns. Nothing waits in a nested event loop: the caller's continuation runs when the callee
// has closed. The procedure object deletes itself after its window has closed.
class WindowProcedure : public QObject {
    Q_OBJECT
public:
    using Continuation = std::function<void(int response)>;

    WindowProcedure(Context& ctx, QString name, int category);
    ~WindowProcedure() override;

    // Starts a procedure on a Context of its own, as an MDI child of `area` (a top-level window
    // when `area` is null). The Context lives as long as the procedure.
    static WindowProcedure* startOnNewContext(std::unique_ptr<Context> ctx,
                                              std::unique_ptr<WindowProcedure> procedure,
                                              QMdiArea* area);

    // Calls `callee` (made on this procedure's Context) with `request` in glo.Request. While it
    // runs this window is disabled; when it closes, `then` runs with glo.Response.
    void call(std::unique_ptr<WindowProcedure> callee, int request, Continuation then = {});

    // The procedure whose window holds `widget`, or nullptr.
    static WindowProcedure* of(const QWidget* widget);
    // The procedure that acts for this one's chain now: the innermost procedure it has called
    // that is still running, else itself.
    WindowProcedure* innermost();

    Context& ctx() const { return ctx_; }
    const QString& name() const { return name_; }
    int category() const { return category_; }
    int request() const { return request_; }
    bool isOpen() const { return window_ != nullptr && !finishing_; }
    QWidget* window() const { return window_; }
    QMdiSubWindow* subWindow() const { return subWindow_; }
    WindowControls& controls() const;
    WindowStyler* styler() const { return styler_; }

    // The outcome left in glo.Response when the window closes: 1 completed, 2 cancelled.
    int response() const { return response_; }
    void setResponse(int response) { response_ = response; }

    // Asks the window to close, as the close box does (closing() may refuse).
    void post(int control); // posts an accepted event for `control` to this window
    void closeWindow();

signals:
    void finished(int response);

protected:
    // Opens the tables the procedure uses; false ends the procedure before any window opens
    // (the store has shown why).
    // By default the declared tables.
    virtual bool openTables();
    virtual void closeTables();
    // After the tables are open, before any window is built: false ends the procedure here with
    // the response it has set, showing no window (a form asked to delete a record).
    virtual bool takeRequest() { return true; }
    // Builds the window's controls through controls(), before the placement is restored. A
    // declared window is built from its declaration; others make their controls themselves.
    virtual void buildWindow();
    // After the window is open, placed and styled.
    virtual void opened() {}
    // A control was activated (a button pressed, a menu item or toolbar button chosen).
    virtual void takeAccepted(int control) { (void)control; }
    // Every event of the window, after the styling has seen it; true when handled.
    virtual bool takeEvent(QEvent* event) {
        (void)event;
        return false;
    }
    // The window is about to close; false keeps it open.
    virtual bool closing() { return true; }

    // Makes the window that buildWindow() fills: a plain widget unless the procedure needs another
    // kind (the frame's main window, the splash's frameless window). Called once, before
    // buildWindow(); the procedure owns the widget until it closes.
    virtual QWidget* createWindow();
    // Where the windows of procedures this one calls open: the MDI area its own window lies in,
    // or none (top-level windows).
    virtual QMdiArea* childArea() const;
    // While a procedure this one called runs, this one waits: by default its window is disabled
    // so that only the callee can be used.
    virtual void setWaiting(bool waiting);

    // Registers that a button's click is its accepted event.
    void acceptOnClick(int control);

    // The window as data (see WindowDeclaration), stated in the constructor: its controls are
    // built from it, its tables opened and closed with the window, its help topic shown by Help.
    void declare(WindowDeclaration declaration);
    const WindowDeclaration* declaration() const { return declaration_.get(); }
    // The number of the declared control with this use label (0: none).
    int declared(const QString& useLabel) const;
    // The declared window's own buttons: Close closes it as cancelled, Help and the toolbar's
    // help show its topic. False for any other control.
    bool takeDeclaredButton(int control);
    // Esc in a window with a Cancel or Close button (declared or made by hand) presses it.
    bool takeDeclaredKey(QEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class WindowBuilder;
    void start(QMdiArea* area);
    void finish();
    void placeBesideCaller();
    // The keyboard comes back to this window when a procedure it called has closed: onto the
    // control that had the focus when it called, else its first control that takes the focus.
    void takeFocusBack();
    // A window of its own that closes hands the activation to its caller's window, else to the
    // window it lies over, unless the user has meanwhile gone to another window.
    void handActivationBack();

    Context& ctx_;
    QString name_;
    int category_;
    int request_ = 0;
    int response_ = 2;
    QPointer<QWidget> window_;
    QPointer<QMdiSubWindow> subWindow_;
    WindowStyler* styler_ = nullptr;
    QPointer<WindowProcedure> callee_;
    QPointer<QWidget> focusBeforeCall_;
    WindowProcedure* caller_ = nullptr;
    Continuation continuation_;
    std::unique_ptr<Context> ownedContext_;
    bool finishing_ = false;
    std::unique_ptr<WindowDeclaration> declaration_;
};

} // namespace orvalis
