// An interval timer whose interval 0 means stopped.
#include "platform/interval_timer.h"

namespace dustmire {

IntervalTimer::IntervalTimer(std::function<void()> onTick) {
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, std::move(onTick));
}

void IntervalTimer::setInterval(int milliseconds) {
    if (milliseconds <= 0) {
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
