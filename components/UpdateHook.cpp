/*
 * Either calls the numbered procedure through the window or answers cancelled at once, setting
 * glo.Response as well, so the continuation gets a response either way.
 */
#include "components/UpdateHook.h"

#include "data/Context.h"

namespace orvalis {

void UpdateHook::run(int number, int request, WindowProcedure::Continuation then) {
    std::unique_ptr<WindowProcedure> callee;
    if (window_.request() != ViewRecord && factory_)
        callee = factory_(number);
    if (!callee) {
        window_.ctx().glo.Response = RequestCancelled;
        if (then)
            then(RequestCancelled);
        return;
    }
    window_.call(std::move(callee), request, std::move(then));
}

} // namespace orvalis
