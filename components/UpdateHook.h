#pragma once

#include "components/WindowProcedure.h"

#include <functional>
#include <memory>

namespace orvalis {

// A window's single entry point for calling its update (or lookup) procedures by number. Its
// components ask it to run procedure `number` with a request and go on with the response.
class UpdateHook {
public:
    // Makes the procedure with that number on the window's Context; nullptr for none.
    using Factory = std::function<std::unique_ptr<WindowProcedure>(int number)>;

    UpdateHook(WindowProcedure& window, Factory factory)
        : window_(window), factory_(std::move(factory)) {}

    // Answers cancelled (2) at once, calling nothing, when the window was opened for viewing or
    // no procedure has the number; otherwise calls the procedure with `request` in glo.Request
    // and, when it has closed, gives `then` the glo.Response it left.
    void run(int number, int request, WindowProcedure::Continuation then);

private:
    WindowProcedure& window_;
    Factory factory_;
};

} // namespace orvalis
