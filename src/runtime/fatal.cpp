// The fatal report and the end of the program after a run-time error.
#include "runtime/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace dustmire {

namespace {
FatalPresenter& presenter() {
    static FatalPresenter value;
    return value;
}
FatalExit& exitFunction() {
    static FatalExit value;
    return value;
}
bool& stopped() {
    static bool value = false;
    return value;
}
} // namespace

void setFatalPresenter(FatalPresenter p) {
    presenter() = std::move(p);
}
void setFatalExit(FatalExit e) {
    exitFunction() = std::move(e);
    stopped() = false;
}

bool isGameStopped() {
    return stopped();
}

void reportFatal(const RunTimeError& error) {
    if (stopped())
        return;
    stopped() = true;
    const QString line = error.report();
    std::fprintf(stderr, "dustmire: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    if (presenter())
        presenter()(line);
    if (exitFunction()) {
        exitFunction()(1);
        return;
    }
    std::fflush(stdout);
    // Leave at once: the windows and the event loop may be in the middle of a handler.
    std::_Exit(1);
}

} // namespace dustmire
