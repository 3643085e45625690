// A flood of key presses reaches the real fight window's key handler, each one, in order.
#include "../windows/game_fixture.h"

#include "memory_usage.h"
#include "windows/fight_window.h"

#include <QKeyEvent>
#include <QTest>
#include <QWindow>

namespace dustmire::testing {
namespace {

class KeyFlood : public GameTest {};

TEST_F(KeyFlood, TwentyThousandKeysAreAllHandledInOrderWithoutGrowingMemory) {
    forms.game().opponentFile = QStringLiteral("alien1.txt");
    FightWindow& window = forms.frmFight();
    window.showModeless();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const FightState& state = window.fight().state();

    // Runs of Down, then Up, then other keys and shots: the figure's height after each press
    // tells whether that very press was handled, and in its place in the sequence.
    const Qt::Key pattern[] = {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space,
                               Qt::Key_Up,   Qt::Key_Left, Qt::Key_Up,   Qt::Key_A,
                               Qt::Key_Up,   Qt::Key_Right};
    const int presses = 20000;
    int expectedY = state.myY;
    int shots = 0;
    long baseline = 0;
    for (int i = 0; i < presses; ++i) {
        const Qt::Key key = pattern[i % std::size(pattern)];
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), i % 3 == 1);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
        expectedY += key == Qt::Key_Down ? 2 : key == Qt::Key_Up ? -2 : 0;
        shots += key == Qt::Key_Space ? 1 : 0;
        ASSERT_EQ(state.myY, expectedY) << "press " << i;
        if (i % 500 == 0)
            QCoreApplication::processEvents(); // let timers and repaints run, as a player's would
        if (i == 2000)
            baseline = residentKilobytes();
    }
    EXPECT_EQ(sound.played.size(), shots);
    sound.played.clear();
#ifndef DUSTMIRE_SANITIZED
    // AddressSanitizer holds freed memory back in quarantine, so the figure means something only
    // in the shipped build.
    // The log and every control stay bounded; a little slack for Qt's own caches.
    EXPECT_LT(residentKilobytes() - baseline, 2048) << "memory grew with the key flood";
#else
    (void)baseline;
#endif
}

} // namespace
} // namespace dustmire::testing
