// An interval timer whose interval 0 means stopped, as the game's timers work.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace dustmire {

// Once the game has stopped (a fatal report has begun) a timer neither ticks nor starts again.
class IntervalTimer {
public:
    explicit IntervalTimer(std::function<void()> onTick);
    ~IntervalTimer();
    IntervalTimer(const IntervalTimer&) = delete;
    IntervalTimer& operator=(const IntervalTimer&) = delete;

    // Stops every interval timer there is, before the fatal report is shown.
    static void stopAll();

    // 0 stops the timer; any other value (re)starts it at that period, unless it already runs at
    // exactly that period, in which case its rhythm is kept.
    void setInterval(int milliseconds);
    int interval() const { return m_interval; }
    bool isRunning() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
    int m_interval = 0;
};

} // namespace dustmire
