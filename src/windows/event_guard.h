// The guard around every event handler: a run-time error ends the game with the fatal report.
#pragma once

#include "runtime/fatal.h"
#include "runtime/run_time_error.h"

namespace dustmire {

// Runs one handler to its end. Qt does not let exceptions cross its event loop, so every entry
// from the loop into the game's handlers (events, clicks, timer ticks) goes through here.
template <class Handler> void guarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const RunTimeError& error) {
        reportFatal(error);
    }
}

} // namespace dustmire
