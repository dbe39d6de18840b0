/*
 * Keeps the factories by name in a std::map, so names() comes out in sorted order. changed() is
 * emitted on every registration and on each removal that actually dropped a name.
 * startOnNewContext builds a Context in the given register, makes the procedure on it and hands
 * both to WindowProcedure.
 */
#include "components/ProcedureCatalog.h"

#include "components/WindowProcedure.h"
#include "data/Context.h"
#include "data/Register.h"

namespace orvalis {

ProcedureCatalog& ProcedureCatalog::instance() {
    static ProcedureCatalog catalog;
    return catalog;
}

void ProcedureCatalog::add(const QString& name, Factory factory) {
    // An empty factory counts as a removal, so an uncallable entry is never stored.
    if (!factory) {
        remove(name);
        return;
    }
    factories_[name] = std::move(factory);
    emit changed();
}

void ProcedureCatalog::remove(const QString& name) {
    if (factories_.erase(name) != 0)
        emit changed();
}

bool ProcedureCatalog::contains(const QString& name) const {
    return factories_.count(name) != 0;
}

QStringList ProcedureCatalog::names() const {
    QStringList list;
    for (const auto& entry : factories_)
        list << entry.first;
    return list;
}

std::unique_ptr<WindowProcedure> ProcedureCatalog::make(const QString& name, Context& ctx) const {
    auto it = factories_.find(name);
    if (it == factories_.end())
        return nullptr;
    return it->second(ctx);
}

WindowProcedure* ProcedureCatalog::startOnNewContext(const QString& name, QMdiArea* area) const {
    return startOnNewContext(name, area, Register::program());
}

WindowProcedure* ProcedureCatalog::startOnNewContext(const QString& name, QMdiArea* area,
                                                     Register& in) const {
    // The Context is made first because the factory needs it; if no procedure is made, the Context
    // is freed on return.
    auto ctx = std::make_unique<Context>(in);
    auto procedure = make(name, *ctx);
    if (!procedure)
        return nullptr;
    return WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), area);
}

} // namespace orvalis
