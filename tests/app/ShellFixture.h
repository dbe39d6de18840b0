#pragma once

// What the shell's tests share: a private home for the program's files, a small catalogued
// procedure that records what reaches it, and a frame opened the way start-up opens it.

#include "app/Main.h"
#include "app/Program.h"
#include "components/ProcedureCatalog.h"
#include "data/Context.h"
#include "runtime/IniFile.h"
#include "runtime/Paths.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace orvalis::test {

// A browse-like child window with one entry field; it records the accepted events that reach it.
class ProbeProcedure : public WindowProcedure {
public:
    static inline const QString Name = QStringLiteral("ShellProbe");

    explicit ProbeProcedure(Context& ctx) : WindowProcedure(ctx, Name, CategoryBrowse) {}

    QList<int> accepted;

    static void registerIn(ProcedureCatalog& catalog, const QString& name = Name) {
        catalog.add(name, [](Context& ctx) { return std::make_unique<ProbeProcedure>(ctx); });
    }
    QLineEdit* entry() const { return controls().widget<QLineEdit>(controls().find("?ENTRY")); }

protected:
    void buildWindow() override {
        window()->setWindowTitle(name());
        controls().create<QLineEdit>(ControlKind::Entry, QStringLiteral("?ENTRY"));
        window()->resize(300, 200);
    }
    void takeAccepted(int control) override { accepted << control; }
};

inline ProbeProcedure* probeOf(WindowProcedure* p) {
    return dynamic_cast<ProbeProcedure*>(p);
}

// The frame as start-up opens it, on a Context of its own; without the splash unless asked for.
inline Main* openFrame(bool splash = false) {
    auto ctx = std::make_unique<Context>();
    Context& c = *ctx;
    auto main = std::make_unique<Main>(c);
    main->setShowsSplash(splash);
    return static_cast<Main*>(
        WindowProcedure::startOnNewContext(std::move(ctx), std::move(main), nullptr));
}

// Closes a frame and lets its windows go.
inline void closeFrame(QPointer<Main>& frame) {
    if (frame)
        frame->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace orvalis::test
