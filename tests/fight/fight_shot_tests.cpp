// The player's keys, the shot, the damage roll, the fight log and the firing animation.
#include "fight/damage.h"
#include "fight_fixture.h"
#include "runtime/run_time_error.h"

#include <limits>

namespace dustmire::test {
namespace {

using PlayerMovement = FightFixture;

// Each press moves 2 pixels: three ups take 105 to 99, and seven downs take 99 to 113.
TEST_F(PlayerMovement, UpAndDownMoveTwoPixelsAndLeaveTheBackgroundClean) {
    press(keyUp, 3);
    EXPECT_EQ(fight.state().myY, 99);
    press(keyDown, 7);
    EXPECT_EQ(fight.state().myY, 113);
    EXPECT_TRUE(arenaEqualsBackgroundOutside(myPatch(), QRect()));
    EXPECT_EQ(fight.arena().pixel(31, 113), playerCell(0, 2));
}

// Codes 37 and 39 leave the position, the firing timer and the sound untouched; only the figure is
// drawn again.
TEST_F(PlayerMovement, OtherKeysOnlyRedrawTheFigure) {
    press(37);
    press(39);
    EXPECT_EQ(fight.state().myY, 105);
    EXPECT_EQ(fight.state().tmrMy, 0);
    EXPECT_EQ(sound.count, 0);
    EXPECT_EQ(fight.arena().pixel(31, 105), playerCell(0, 2));
}

// From min + 3, three ups give min + 1 and then stop at min. From max - 1, two downs stop at max.
// One up then gives max - 2, showing the clamp changes nothing else.
TEST_F(PlayerMovement, StopsAtTheSixteenBitLimitsInsteadOfFailing) {
    fight.state().myY = std::numeric_limits<int16>::min() + 3;
    press(keyUp, 3);
    EXPECT_EQ(fight.state().myY, std::numeric_limits<int16>::min());
    fight.state().myY = std::numeric_limits<int16>::max() - 1;
    press(keyDown, 2);
    EXPECT_EQ(fight.state().myY, std::numeric_limits<int16>::max());
    press(keyUp);
    EXPECT_EQ(fight.state().myY, std::numeric_limits<int16>::max() - 2);
}

// With alienY near the int16 limit, the shot's own arithmetic overflows and must raise
// RunTimeError with Overflow. FAIL is reached only if no exception is thrown.
TEST_F(PlayerMovement, OtherOverflowsStillStopTheGame) {
    fight.state().alienY = std::numeric_limits<int16>::max() - 10;
    try {
        press(keySpace);
        FAIL() << "no overflow";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number(), ErrorNumber::Overflow);
    }
}

// ---- Hit test -------------------------------------------------------------------------------

struct HitCase {
    // The figure's y, set before the shot, and whether the shot should hit.
    int16 myY;
    bool hits;
};

class ShotHitTest : public FightFixture, public ::testing::WithParamInterface<HitCase> {};

// With the opponent at 110, a hit needs -30 < myY - 110 < 40. That is why 149 and 81 hit, while
// 150 and 80 miss.
TEST_P(ShotHitTest, NeedsTheFigureWithinFortyBelowAndThirtyAboveTheOpponent) {
    armAndStart();
    fight.state().myY = GetParam().myY;
    fight.SaveMyBack();
    press(keySpace);
    // A hit starts the 50-tick knock-back and stops the walk, and a miss leaves the walk at 60.
    // The firing animation and the sound start either way.
    EXPECT_EQ(fight.state().tmrPopadan, GetParam().hits ? 50 : 0);
    EXPECT_EQ(fight.state().tmrAlien, GetParam().hits ? 0 : 60);
    EXPECT_EQ(fight.state().tmrMy, 100);
    EXPECT_EQ(sound.count, 1);
    EXPECT_EQ(sound.last, QStringLiteral("Pli4.wav"));
    EXPECT_EQ(fight.controls().lblMessageText.startsWith(QStringLiteral("Вы попали")),
              GetParam().hits);
}

// The opponent stands at y 110.
INSTANTIATE_TEST_SUITE_P(Boundaries, ShotHitTest,
                         ::testing::Values(HitCase{149, true}, HitCase{150, false},
                                           HitCase{81, true}, HitCase{80, false},
                                           HitCase{110, true}));

using PlayerShot = FightFixture;

// Clearing only the knock-back timer leaves the firing timer running, so the second shot must miss
// even at a hitting height.
TEST_F(PlayerShot, MissesWhileTheFiringAnimationRuns) {
    armAndStart();
    press(keySpace);
    ASSERT_EQ(fight.state().tmrPopadan, 50);
    fight.state().tmrPopadan = 0;
    press(keySpace);
    EXPECT_EQ(fight.state().tmrPopadan, 0);
    EXPECT_EQ(sound.count, 2);
    EXPECT_TRUE(fight.controls().lblMessageText.endsWith(QStringLiteral("Вы промазали :(\r\n")));
}

// Weapon 3 with all draws 0 gives 22, so health falls 150 to 128. The roll uses exactly three
// draws.
TEST_F(PlayerShot, HitTakesHealthTurnsTheDriftAndStopsTheWalk) {
    armAndStart(3);
    random.script({0.0f, 0.0f, 0.0f}); // damage 22
    press(keySpace);
    const FightState& s = fight.state();
    EXPECT_EQ(s.alienHealth, 128);
    EXPECT_EQ(s.alienWound, 1);
    EXPECT_EQ(s.alienTurn, 1);
    EXPECT_EQ(s.tmrAlien, 0);
    EXPECT_EQ(s.tmrPopadan, 50);
    EXPECT_EQ(fight.controls().lblHealthText, QStringLiteral("128"));
    EXPECT_EQ(random.draws, 3);
}

// The negative damage takes no health, yet the knock-back and the turn still happen.
TEST_F(PlayerShot, ZeroDamageStillCountsAsAHit) {
    armAndStart(1);                                  // 5 to 10
    random.script({highestDraw, 0.0f, highestDraw}); // V = 5 - 6 = -1
    press(keySpace);
    EXPECT_EQ(fight.state().alienHealth, 150);
    EXPECT_EQ(fight.state().alienTurn, 1);
    EXPECT_EQ(fight.state().tmrPopadan, 50);
    // The number is written with a blank in the sign place, so 0 appears after two spaces.
    EXPECT_EQ(fight.controls().lblMessageText,
              QStringLiteral("Вы попали в чужого на  0 жизней...\r\n"));
}

TEST_F(PlayerShot, WritesAHitOfSevenWithTheSignsBlank) {
    armAndStart(0);                    // 10 to 16
    random.script({0.5f, 0.0f, 0.0f}); // 10 - Int(3.5) = 7
    press(keySpace);
    EXPECT_EQ(fight.controls().lblMessageText,
              QStringLiteral("Вы попали в чужого на  7 жизней...\r\n"));
}

// Health is not clamped at zero: 5 - 10 gives -5, and the label shows the minus sign.
TEST_F(PlayerShot, LetsHealthFallBelowZeroAndTheWoundsGrow) {
    OpponentData weak = defaultOpponent();
    weak.health = 100;
    setUpWith(weak);
    armAndStart(0);
    fight.state().alienHealth = 5;
    random.script({0.0f, 0.0f, 0.0f}); // damage 10
    press(keySpace);
    EXPECT_EQ(fight.state().alienHealth, -5);
    EXPECT_EQ(fight.state().alienWound, 8);
    EXPECT_EQ(fight.controls().lblHealthText, QStringLiteral("-5"));
}

// ---- Fight log ------------------------------------------------------------------------------

struct LogCase {
    // Log length before the shot, counting the CR LF that AppendLog adds.
    int length;
    // Whether the shot's line should replace the log instead of being appended.
    bool cleared;
};

class FightLog : public FightFixture, public ::testing::WithParamInterface<LogCase> {};

// The boundary is exact: 150 characters are kept and 151 clear the log before the miss line is
// added.
TEST_P(FightLog, IsClearedBeforeALineOnlyWhenLongerThan150) {
    fight.AppendLog(QString(GetParam().length - 2, QLatin1Char('x'))); // with CR LF: length
    ASSERT_EQ(fight.controls().lblMessageText.size(), GetParam().length);
    press(keySpace); // a miss: the opponent is not on the arena
    const QString line = QStringLiteral("Вы промазали :(\r\n");
    EXPECT_EQ(fight.controls().lblMessageText.size(),
              (GetParam().cleared ? 0 : GetParam().length) + line.size());
    EXPECT_TRUE(fight.controls().lblMessageText.endsWith(line));
}

INSTANTIATE_TEST_SUITE_P(Lengths, FightLog,
                         ::testing::Values(LogCase{150, false}, LogCase{151, true},
                                           LogCase{2, false}));

// ---- Damage ---------------------------------------------------------------------------------

struct RangeCase {
    // Weapon range fed to rollDamage with threshold 6 and resist 40.
    int16 dmgMin, dmgMax;
    // Expected smallest and largest results.
    int16 lowest, highest;
};

class DamageRoll : public ::testing::TestWithParam<RangeCase> {};

// For 10 to 16, the lowest case is V = 10 - Int(~1 * 7) = 4, less Int(~1 * 41) = 40 percent,
// giving 2. The highest case is 10 + Int(~1 * 6) = 15 with no share taken.
TEST_P(DamageRoll, StaysWithinTheRangeTheArmourLeaves) {
    const RangeCase& c = GetParam();
    const DamageRange range{c.dmgMin, c.dmgMax, 6, 40};
    ScriptedRandom random;
    random.script({highestDraw, 0.0f, highestDraw}); // most armour, least weapon
    EXPECT_EQ(rollDamage(random, range), c.lowest);
    random.script({0.0f, highestDraw, 0.0f}); // no armour, most weapon
    EXPECT_EQ(rollDamage(random, range), c.highest);
    // Anything in between stays inside.
    for (float r1 = 0.0f; r1 < 1.0f; r1 += 0.0625f) {
        for (float r2 = 0.0f; r2 < 1.0f; r2 += 0.0625f) {
            // The third draw varies with the grid, so the armour share is tried at many levels for
            // each pair.
            random.script({r1, r2, 1.0f - r1 * r2});
            const int16 d = rollDamage(random, range);
            EXPECT_GE(d, c.lowest);
            EXPECT_LE(d, c.highest);
        }
    }
}

// The six weapons, then the range the fight starts with.
INSTANTIATE_TEST_SUITE_P(Weapons, DamageRoll,
                         ::testing::Values(RangeCase{10, 16, 2, 15}, RangeCase{5, 10, 0, 9},
                                           RangeCase{10, 22, 2, 21}, RangeCase{22, 32, 9, 31},
                                           RangeCase{8, 16, 1, 15}, RangeCase{35, 45, 17, 44},
                                           RangeCase{18, 26, 7, 25}));

TEST(DamageRollOrder, DrawsArmourFlatThenWeaponThenArmourShare) {
    ScriptedRandom random;
    // R1 takes Int(0.5 * 7) = 3, R2 gives Int(0.5 * 6) + 10 = 13, R3 takes Int(0.25 * 41) = 10
    // percent: 10 - 10 * 0.1 = 9.
    random.script({0.5f, 0.5f, 0.25f});
    EXPECT_EQ(rollDamage(random, {10, 16, 6, 40}), 9);
    // Exactly three draws are taken, in the order armour, weapon, armour share.
    EXPECT_EQ(random.draws, 3);
}

TEST(DamageRollOrder, FloorsTheWeaponProductBeforeAnyRounding) {
    // 13981013 / 2^24 times 6 is 5 - 2^-23: single precision would round it up to 5.
    ScriptedRandom random;
    random.script({0.0f, 13981013.0f / 16777216.0f, 0.0f});
    // With R1 and R3 zero the result is 10 + 4 = 14, which shows the product was floored as 4.
    EXPECT_EQ(rollDamage(random, {10, 16, 6, 40}), 14);
}

TEST(DamageRollOrder, TakesThePercentageOfTheRolledDamage) {
    ScriptedRandom random;
    random.script({0.0f, highestDraw, 0.5f}); // V 15, K Int(20.5) = 20: 15 - 20 * 0.15 = 12
    EXPECT_EQ(rollDamage(random, {10, 16, 6, 40}), 12);
}

TEST(DamageRollOrder, SpansFourToFifteenBeforeArmourShareForTheMiddlePistol) {
    ScriptedRandom random;
    random.script({highestDraw, 0.0f, 0.0f});
    // The largest flat armour of 6 taken from the smallest weapon roll of 10 leaves 4, with no
    // share taken.
    EXPECT_EQ(rollDamage(random, {10, 16, 6, 40}), 4);
    random.script({0.0f, highestDraw, highestDraw});
    EXPECT_EQ(rollDamage(random, {10, 16, 6, 40}), 9); // 15 - 40 * 0.15
}

// ---- Firing animation -----------------------------------------------------------------------

using PlayerAnimation = FightFixture;

// Weapon 4 uses row 0. The shot shows column 0, and each of the five ticks draws column tick.
// After the fifth tick the timer stops and column 0 is prepared again.
TEST_F(PlayerAnimation, PlaysTheFiveColumnsOfTheRowAndStops) {
    fight.imgGun_Click(4); // row 0
    press(keySpace);
    EXPECT_EQ(fight.arena().pixel(31, 105), playerCell(0, 0));
    for (int tick = 0; tick < 5; ++tick) {
        ASSERT_EQ(fight.state().tmrMy, 100);
        fight.tmrMy_Timer();
        EXPECT_EQ(fight.arena().pixel(31, 105), playerCell(tick, 0)) << tick;
    }
    EXPECT_EQ(fight.state().tmrMy, 0);
    EXPECT_EQ(fight.state().myFrameCol, 0);
    EXPECT_EQ(fight.myFrameSurface().pixel(1, 1), playerCell(0, 0));
    EXPECT_TRUE(arenaEqualsBackgroundOutside(myPatch(), QRect()));
}

TEST_F(PlayerAnimation, FollowsAWeaponChangeAndAMoveMidway) {
    fight.imgGun_Click(4);
    press(keySpace);
    fight.tmrMy_Timer();
    fight.tmrMy_Timer(); // columns 0 and 1 drawn, 2 prepared
    press(keyDown);      // draws column 2 at the new place, prepares column 2 again
    EXPECT_EQ(fight.arena().pixel(31, 107), playerCell(2, 0));
    // Weapon 5 switches to row 3, and the next tick keeps the column reached, 2.
    fight.imgGun_Click(5); // row 3 from the column reached
    fight.tmrMy_Timer();
    EXPECT_EQ(fight.arena().pixel(31, 107), playerCell(2, 3));
    EXPECT_TRUE(arenaEqualsBackgroundOutside(myPatch(), QRect()));
}

} // namespace
} // namespace dustmire::test
