// Qt keys as the game numbers them, and the interval timers whose interval 0 means stopped.
#include "platform/interval_timer.h"
#include "platform/virtual_keys.h"

#include <QTest>

#include <gtest/gtest.h>

namespace dustmire {
namespace {

TEST(VirtualKeys, GiveTheGamesCodesForArrowsSpaceLettersDigitsAndFunctionKeys) {
    const struct {
        int qtKey;
        int16 code;
    } cases[] = {
        {Qt::Key_Space, 32}, {Qt::Key_Left, 37}, {Qt::Key_Up, 38},     {Qt::Key_Right, 39},
        {Qt::Key_Down, 40},  {Qt::Key_A, 65},    {Qt::Key_Z, 90},      {Qt::Key_0, 48},
        {Qt::Key_9, 57},     {Qt::Key_F1, 112},  {Qt::Key_Return, 13}, {Qt::Key_Escape, 27},
        {Qt::Key_Shift, 16}, {Qt::Key_Tab, 9},   {Qt::Key_unknown, 0}, {Qt::Key_Adiaeresis, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyCode(c.qtKey), c.code) << c.qtKey;
    EXPECT_EQ(shiftState(Qt::ShiftModifier | Qt::AltModifier), 5);
}

TEST(IntervalTimer, RunsAtItsIntervalAndStopsAtZero) {
    int ticks = 0;
    IntervalTimer timer([&] { ++ticks; });
    EXPECT_FALSE(timer.isRunning());
    timer.setInterval(5);
    EXPECT_TRUE(timer.isRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
    timer.setInterval(0);
    EXPECT_FALSE(timer.isRunning());
    const int stoppedAt = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, stoppedAt);
}

TEST(IntervalTimer, SettingTheSameIntervalAgainKeepsItsRhythm) {
    int ticks = 0;
    IntervalTimer timer([&] { ++ticks; });
    timer.setInterval(40);
    // Set again and again faster than it fires: a restart each time would starve it.
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(10);
        timer.setInterval(40);
    }
    EXPECT_GE(ticks, 2);
}

} // namespace
} // namespace dustmire
