#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QMdiArea;

namespace orvalis {

class Context;
class Register;
class WindowProcedure;

// The window procedures the program can start by name. Each subject layer registers a factory
// for every procedure it builds (a call made once at start-up); the frame enables the menu item
// of a procedure only while a factory for it is registered, and starts it through here.
//
// One catalog for the whole program, filled and read on the main thread.
class ProcedureCatalog : public QObject {
    Q_OBJECT
public:
    // Makes the procedure on the Context it is to run in; the caller starts it.
    using Factory = std::function<std::unique_ptr<WindowProcedure>(Context& ctx)>;

    static ProcedureCatalog& instance();

    // Registers (or replaces) the factory for `name`; an empty factory removes the name.
    void add(const QString& name, Factory factory);
    void remove(const QString& name);
    bool contains(const QString& name) const;
    QStringList names() const;

    // A new procedure `name` on `ctx`, or nullptr when none is registered.
    std::unique_ptr<WindowProcedure> make(const QString& name, Context& ctx) const;

    // Starts `name` on a Context of its own, as an MDI child of `area` (a top-level window when
    // `area` is null), the way the frame starts a procedure "on a new thread": every start is an
    // independent window with its own record buffers, in the register `in` (the caller's: the
    // frame passes its own). nullptr when none is registered.
    WindowProcedure* startOnNewContext(const QString& name, QMdiArea* area, Register& in) const;
    // The same in the program's register.
    WindowProcedure* startOnNewContext(const QString& name, QMdiArea* area) const;

signals:
    // A name was registered or removed.
    void changed();

private:
    ProcedureCatalog() = default;
    std::map<QString, Factory> factories_;
};

} // namespace orvalis
