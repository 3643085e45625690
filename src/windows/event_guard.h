// The guard around every event handler: a run-time error ends the game with the fatal report.
#pragma once

#include "platform/interval_timer.h"
#include "runtime/fatal.h"
#include "runtime/run_time_error.h"

#include <new>

namespace dustmire {

// Runs one handler to its end. Qt does not let exceptions cross its event loop, so every entry
// from the loop into the game's handlers (events, clicks, timer ticks) goes through here.
// After a run-time error the game is over: every timer stops before the report is shown (its
// box runs an event loop of its own), and no handler runs again. A failed allocation anywhere
// in a handler is the game's run-time error 7, "Out of memory", with the same report.
template <class Handler> void guarded(Handler&& handler) noexcept {
    if (isGameStopped())
        return;
    try {
        handler();
    } catch (const RunTimeError& error) {
        IntervalTimer::stopAll();
        reportFatal(error);
    } catch (const std::bad_alloc&) {
        IntervalTimer::stopAll();
        reportFatal(RunTimeError(ErrorNumber::OutOfMemory));
    }
}

} // namespace dustmire
