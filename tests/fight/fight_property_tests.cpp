// Long random fights: the figures never leave marks on the arena, and every change is reported.
#include "fight_fixture.h"

#include <cstring>
#include <random>

namespace dustmire::test {
namespace {

// Whether every pixel that differs between the two pictures lies in one of the rectangles.
bool changesCovered(const QImage& before, const QImage& after,
                    const std::array<QRect, Fight::maxDirty>& rects, int count) {
    // Both pictures must have the same size and a four-byte pixel format, because the loop takes
    // its bounds from after alone and reads each row as QRgb values. A row whose bytes all match
    // is skipped whole, and only rows that differ are checked pixel by pixel.
    for (int y = 0; y < after.height(); ++y) {
        const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* now = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        if (std::memcmp(was, now, static_cast<size_t>(after.width()) * 4) == 0)
            continue;
        for (int x = 0; x < after.width(); ++x) {
            if (was[x] == now[x])
                continue;
            // A changed pixel passes if it lies in any of the first count rectangles, and entries
            // past count are ignored. With count 0 any change fails, and the function returns
            // false at the first uncovered pixel.
            bool covered = false;
            for (int i = 0; i < count && !covered; ++i)
                covered = rects[static_cast<size_t>(i)].contains(x, y);
            if (!covered)
                return false;
        }
    }
    return true;
}

class RandomFight : public FightFixture, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomFight, LeavesTheArenaOutsideBothFiguresAsTheBackground) {
    // The parameter seeds both the scripted draws and the choice of actions, so each seed replays
    // the same fight.
    std::mt19937 dice(GetParam());
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    // The 20000 draws are clamped at highestDraw, so no scripted value exceeds it however the
    // generator rolls.
    std::vector<float> draws(20000);
    for (float& draw : draws)
        draw = std::min(uniform(dice), highestDraw);
    random.script(draws);

    // The weapon index is drawn from 0 to 5, so the fight always starts with a catalogue weapon.
    armAndStart(static_cast<int16>(dice() % 6));
    std::array<QRect, Fight::maxDirty> dirty;
    // This drains the rectangles left by set-up and start, so the first step's check sees only its
    // own changes.
    fight.takeDirtyRects(dirty);
    for (int step = 0; step < 600; ++step) {
        // The opponent is sent back to the start before its patch could reach the figure's.
        if (fight.state().alienX < fight.state().myX + 75 + 10) {
            fight.lblStart_Click();
            continue;
        }
        // The copy is taken before the action, so changesCovered compares this step's result
        // against the picture it started from.
        const QImage before = fight.arena().image().copy();
        const FightState& s = fight.state();
        // Ten equal cases: up or down by 1 to 6 presses (20%), space (10%), a key code from 0 to
        // 99 (10%), a weapon index from 0 to 6 where 6 is outside the catalogue (10%), a rare
        // restart with odds of 1 in 8 (10%), a mouse move (10%) and a round of timers (30%).
        switch (dice() % 10) {
        case 0:
        case 1:
            press(dice() % 2 == 0 ? keyUp : keyDown, 1 + static_cast<int>(dice() % 6));
            break;
        case 2:
            press(keySpace);
            break;
        case 3:
            press(static_cast<int16>(dice() % 100));
            break;
        case 4:
            fight.imgGun_Click(static_cast<int16>(dice() % 7));
            break;
        case 5:
            if (dice() % 8 == 0)
                fight.lblStart_Click();
            break;
        case 6:
            // Both coordinates range over the arena's 641 by 285 pixels.
            fight.PicArena_MouseMove(uniform(dice) * 641, uniform(dice) * 285);
            break;
        default: // the timers, as the window fires them
            if (s.tmrPopadan != 0)
                fight.tmrPopadan_Timer();
            if (s.tmrAlien != 0)
                fight.tmrAlien_Timer();
            if (s.tmrMy != 0)
                fight.tmrMy_Timer();
            break;
        }
        // The rectangles are taken after every step, so each check covers exactly one action's
        // changes.
        const int count = fight.takeDirtyRects(dirty);
        ASSERT_TRUE(changesCovered(before, fight.arena().image(), dirty, count)) << step;
        // Apart from the two figures' patches, the arena must still equal its background picture.
        ASSERT_TRUE(arenaEqualsBackgroundOutside(alienPatch(), myPatch())) << step;
    }
}

// Range excludes its end, so seeds 1 to 8 are run.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomFight, ::testing::Range(1u, 9u));

// From the opponent's file to the death message, with the player shooting now and then.
TEST_F(FightFixture, CanBePlayedFromSetUpToTheDeathMessage) {
    // Weapon 5 has the widest damage range, 35 to 45.
    armAndStart(5);
    int ticks = 0;
    // The 5000-tick cap makes a fight that never ends fail the expectations instead of hanging.
    while (messages.count == 0 && ticks < 5000) {
        // The walk timer fires only when no knock-back runs, while the firing timer fires in
        // either case.
        if (fight.state().tmrPopadan != 0)
            fight.tmrPopadan_Timer();
        else if (fight.state().tmrAlien != 0)
            fight.tmrAlien_Timer();
        if (fight.state().tmrMy != 0)
            fight.tmrMy_Timer();
        // Space is pressed on tick 0 and then every 40 ticks.
        if (ticks % 40 == 0)
            press(keySpace);
        ++ticks;
    }
    EXPECT_EQ(messages.count, 1);
    EXPECT_EQ(messages.button, QStringLiteral("End"));
    // Health below 150 proves at least one shot landed before the end.
    EXPECT_LT(fight.state().alienHealth, 150);
    EXPECT_TRUE(fight.controls().lblMessageText.contains(QStringLiteral("Вы попали")));
}

} // namespace
} // namespace dustmire::test
