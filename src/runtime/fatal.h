// The fatal report: one line on stderr, a message box where the display is interactive, exit 1.
#pragma once

#include "runtime/run_time_error.h"

#include <functional>

namespace dustmire {

// Shows the report to the player (a message box). Installed by the window layer; never set on
// the offscreen platform, so tests never block on it.
using FatalPresenter = std::function<void(const QString& report)>;
void setFatalPresenter(FatalPresenter presenter);

// How the process ends after the report; tests replace it to observe the end. Setting it also
// lets the game run again after an earlier report, since a test lives on past the end.
using FatalExit = std::function<void(int status)>;
void setFatalExit(FatalExit exitFunction);

// True from the moment a fatal report begins: the game is over, and no handler may run again,
// neither behind the report's box nor after it.
bool isGameStopped();

// Writes the report, presents it, and ends the program with status 1. Only the first report
// counts: a later call (from whatever still ran while the first was shown) does nothing.
void reportFatal(const RunTimeError& error);

} // namespace dustmire
