// An interval timer whose interval 0 means stopped.
#include "platform/interval_timer.h"

#include "runtime/fatal.h"

#include <algorithm>
#include <vector>

namespace dustmire {

namespace {

// Every live timer, so that all of them can be stopped at once. Timers live on the one
// user-interface thread only.
std::vector<IntervalTimer*>& liveTimers() {
    static std::vector<IntervalTimer*> timers;
    return timers;
}

} // namespace

IntervalTimer::IntervalTimer(std::function<void()> onTick) {
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this, tick = std::move(onTick)] {
        if (isGameStopped()) {
            setInterval(0);
            return;
        }
        tick();
    });
    liveTimers().push_back(this);
}

IntervalTimer::~IntervalTimer() {
    std::erase(liveTimers(), this);
}

void IntervalTimer::stopAll() {
    for (IntervalTimer* timer : liveTimers())
        timer->setInterval(0);
}

void IntervalTimer::setInterval(int milliseconds) {
    if (milliseconds <= 0 || isGameStopped()) {
        m_interval = 0;
        m_timer.stop();
        return;
    }
    if (milliseconds == m_interval && m_timer.isActive())
        return;
    m_interval = milliseconds;
    m_timer.start(milliseconds);
}

} // namespace dustmire
