// The opponent's walk and its knock-back after a hit.
#include "fight_fixture.h"

namespace dustmire::test {
namespace {

// A draw whose Int(u * 5) is 3: the drift changes.
constexpr float driftChange = 0.6f;

using OpponentMovement = FightFixture;

// One tick moves 650 to 648. The label follows the opponent's lower-right corner, at x + alienW 16
// and y + alienH 80.
TEST_F(OpponentMovement, StepsTwoPixelsLeftAndCarriesTheHealthLabel) {
    armAndStart();
    fight.tmrAlien_Timer();
    EXPECT_EQ(fight.state().alienX, 648);
    EXPECT_EQ(fight.state().alienY, 110);
    EXPECT_EQ(fight.controls().lblHealthLeft, 648 + 16);
    EXPECT_EQ(fight.controls().lblHealthTop, 110 + 80);
}

// After four ticks x is 642, still past the last column 640, so the arena is untouched. The fifth
// tick brings x to 640, and frame 0's first column shows there.
TEST_F(OpponentMovement, EntersTheArenaOnTheFifthTick) {
    armAndStart();
    for (int i = 0; i < 4; ++i)
        fight.tmrAlien_Timer();
    EXPECT_TRUE(arenaEqualsBackgroundOutside(myPatch(), QRect()));
    fight.tmrAlien_Timer();
    EXPECT_EQ(fight.state().alienX, 640);
    EXPECT_EQ(fight.arena().pixel(640, 150), opponentCell(0, 0));
}

// From the sixth tick x is 638 or less, so column x + 1 is on the arena. The frame shown cycles
// through the 4 frames as tick % 4.
TEST_F(OpponentMovement, DrawsEachFramePreparedByTheTickBefore) {
    armAndStart();
    for (int tick = 0; tick < 9; ++tick) {
        fight.tmrAlien_Timer();
        if (tick >= 5) { // its second column is on the arena from the sixth tick
            EXPECT_EQ(fight.arena().pixel(fight.state().alienX + 1, 150), opponentCell(tick % 4, 0))
                << tick;
        }
    }
}

struct DriftCase {
    // Scripted value for the single draw of one walk tick.
    float draw;
    // Whether alienDY should move from 0 to 1.
    bool changes;
};

class OpponentDriftDraw : public FightFixture, public ::testing::WithParamInterface<DriftCase> {};

// Only draws from 0.6 up to just below 0.8 give Int(u * 5) = 3. The listed values probe just below
// and at each end of that band.
TEST_P(OpponentDriftDraw, ChangesTheDriftOnlyWhenFiveTimesTheDrawIsThreeAndSomething) {
    armAndStart();
    random.script({GetParam().draw});
    fight.tmrAlien_Timer();
    EXPECT_EQ(fight.state().alienDY, GetParam().changes ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Draws, OpponentDriftDraw,
                         ::testing::Values(DriftCase{0.0f, false}, DriftCase{0.59999996f, false},
                                           DriftCase{0.6f, true}, DriftCase{0.79999995f, true},
                                           DriftCase{0.8f, false}, DriftCase{highestDraw, false}));

// With every draw changing the drift, each tick moves alienDY one step against alienTurn. The turn
// flips when the drift reaches 2 or -2, and y moves 4 times the new drift: 110, 114, 122, 126 and
// so on.
TEST_F(OpponentMovement, DriftSwingsBetweenTwoAndMinusTwoTurningAtThem) {
    armAndStart();
    random.fallback = driftChange;
    const int16 expectedDY[] = {1, 2, 1, 0, -1, -2, -1, 0, 1};
    const int16 expectedTurn[] = {-1, 1, 1, 1, 1, -1, -1, -1, -1};
    int16 y = 110;
    for (int i = 0; i < 9; ++i) {
        fight.tmrAlien_Timer();
        y = static_cast<int16>(y + 4 * expectedDY[i]);
        EXPECT_EQ(fight.state().alienDY, expectedDY[i]) << i;
        EXPECT_EQ(fight.state().alienTurn, expectedTurn[i]) << i;
        EXPECT_EQ(fight.state().alienY, y) << i;
    }
}

struct BounceCase {
    // Start place and drift set by hand before one tick.
    int16 x, y, dy;
    // Expected place after the tick.
    int16 endX, endY;
};

class OpponentBounce : public FightFixture, public ::testing::WithParamInterface<BounceCase> {};

// The tick would carry y past a limit. y stops at the limit (top 5, bottom 185), alienTurn becomes
// 1 and the drift is kept. x loses 4 instead of 2: 300 becomes 296.
TEST_P(OpponentBounce, StopsAtTheEdgeTurnsAndLosesTwoMorePixels) {
    armAndStart();
    FightState& s = fight.state();
    s.alienX = GetParam().x;
    s.alienY = GetParam().y;
    s.alienDY = GetParam().dy;
    fight.SaveAlienBack();
    fight.tmrAlien_Timer();
    EXPECT_EQ(s.alienX, GetParam().endX);
    EXPECT_EQ(s.alienY, GetParam().endY);
    EXPECT_EQ(s.alienTurn, 1);
    EXPECT_EQ(s.alienDY, GetParam().dy);
}

// With alienH 80 the bottom limit is 285 - 80 - 20 = 185.
INSTANTIATE_TEST_SUITE_P(Edges, OpponentBounce,
                         ::testing::Values(BounceCase{300, 180, 2, 296, 185},
                                           BounceCase{300, 9, -2, 296, 5},
                                           BounceCase{300, 184, 7, 296, 185}));

// Height 270 puts the bottom limit at 285 - 270 - 20 = -5, below the top limit 5. The one tick
// clamps against both edges, losing 2 + 2 + 2 = 6 pixels of x, and turns twice back to -1.
TEST_F(OpponentMovement, TallerThanTheArenaBouncesOffBothEdgesInOneTick) {
    OpponentData tall = defaultOpponent();
    tall.height = 270; // bottom limit -5
    setUpWith(tall, 1);
    armAndStart();
    fight.tmrAlien_Timer();
    EXPECT_EQ(fight.state().alienY, 5);
    EXPECT_EQ(fight.state().alienX, 650 - 6);
    EXPECT_EQ(fight.state().alienTurn, -1); // turned twice
}

// 285 ticks take 650 to 80 with no message. The 286th reaches 78, stops the walk and shows the
// death message exactly once.
TEST_F(OpponentMovement, ReachesThePlayerAfter286TicksAndShowsTheDeathMessageOnce) {
    armAndStart();
    for (int i = 0; i < 285; ++i)
        fight.tmrAlien_Timer();
    EXPECT_EQ(messages.count, 0);
    EXPECT_EQ(fight.state().alienX, 80);
    fight.tmrAlien_Timer();
    EXPECT_EQ(fight.state().alienX, 78);
    EXPECT_EQ(fight.state().tmrAlien, 0);
    EXPECT_EQ(messages.count, 1);
    EXPECT_EQ(messages.button, QStringLiteral("End"));
    EXPECT_EQ(messages.text,
              QStringLiteral(
                  "Я не буду описывать Ваши мучения, по и так ясно, что они ужасны... ОЧЕНЬ "
                  "ужасны.. Вам хоть раз отгрызали ногу? Так вот, сейчас это случилось.. Только "
                  "отгрызли Вам не только ногу, а и руки, голову... Все остальное тоже... "
                  "Отгрызли и съели.. Вот так!"));
    // The opponent stays drawn where it stopped.
    EXPECT_EQ(fight.arena().pixel(79, 150), opponentCell(285 % 4, 0));
}

// ---- Knock-back ------------------------------------------------------------------------------

using HitAnimation = FightFixture;

// After the hit, the knock-back prepares frames backwards from the current one, 1, giving 0, 3, 2,
// 1, 0, all from row 1 for wound stage 1. At the end the walk timer returns to 60 and walking
// resumes at 2 pixels a tick.
TEST_F(HitAnimation, PreparesTheFramesBackwardsAndRestartsTheWalk) {
    armAndStart(3);               // the lowest roll of 22 raises the wound stage to 1
    for (int i = 0; i < 100; ++i) // frame 0 drawn last, frame 1 prepared
        fight.tmrAlien_Timer();
    ASSERT_EQ(fight.state().alienFrame, 0);
    fight.tmrAlien_Timer();
    ASSERT_EQ(fight.state().alienFrame, 1);
    press(keySpace);
    ASSERT_EQ(fight.state().tmrPopadan, 50);
    const int16 expected[] = {0, 3, 2, 1, 0};
    for (int tick = 0; tick < 5; ++tick) {
        fight.tmrPopadan_Timer();
        EXPECT_EQ(fight.state().alienFrame, expected[tick]) << tick;
        EXPECT_EQ(fight.alienFrameSurface().pixel(1, 1), opponentCell(expected[tick], 1)) << tick;
    }
    EXPECT_EQ(fight.state().tmrPopadan, 0);
    EXPECT_EQ(fight.state().hitTick, 0);
    EXPECT_EQ(fight.state().tmrAlien, 60);
    // The walk goes on from the knocked-back place.
    const int16 x = fight.state().alienX;
    fight.tmrAlien_Timer();
    EXPECT_EQ(fight.state().alienX, x - 2);
}

struct KnockCase {
    // Drift set just before the shot.
    int16 dy;
    int16 rise; // pixels upwards over the five ticks
};

class HitAnimationMove : public FightFixture, public ::testing::WithParamInterface<KnockCase> {};

// After 100 ticks the opponent stands at x 450. Over the five knock-back ticks it moves 10 pixels
// right, and y moves by -10 * drift: drift 2 rises 20, and drift -1 sinks 10.
TEST_P(HitAnimationMove, PushesTenPixelsRightAndMovesAgainstTheDrift) {
    armAndStart();
    for (int i = 0; i < 100; ++i)
        fight.tmrAlien_Timer();
    fight.state().alienDY = GetParam().dy;
    press(keySpace);
    const int16 x = fight.state().alienX;
    const int16 y = fight.state().alienY;
    for (int tick = 0; tick < 5; ++tick)
        fight.tmrPopadan_Timer();
    EXPECT_EQ(fight.state().alienX, x + 10);
    EXPECT_EQ(fight.state().alienY, y - GetParam().rise);
    EXPECT_TRUE(arenaEqualsBackgroundOutside(alienPatch(), myPatch()));
}

INSTANTIATE_TEST_SUITE_P(Drifts, HitAnimationMove,
                         ::testing::Values(KnockCase{0, 0}, KnockCase{2, 20}, KnockCase{-1, -10}));

// Before any start the opponent rests at 0,0. The knock-back pushes it to x 10, and its end still
// starts the walk from there.
TEST_F(HitAnimation, AfterAHitBeforeTheStartStillStartsTheWalk) {
    fight.imgGun_Click(0);
    press(keyUp, 40); // myY 25: level with the opponent's resting place at the top
    press(keySpace);
    ASSERT_EQ(fight.state().tmrPopadan, 50);
    for (int tick = 0; tick < 5; ++tick)
        fight.tmrPopadan_Timer();
    EXPECT_EQ(fight.state().tmrAlien, 60);
    EXPECT_EQ(fight.state().alienX, 10);
}

// Clearing the firing timer lets the second shot land. It resets the knock-back timer to 50, yet
// the animation still ends after five ticks in all.
TEST_F(HitAnimation, ASecondHitDoesNotLengthenIt) {
    armAndStart();
    for (int i = 0; i < 100; ++i)
        fight.tmrAlien_Timer();
    press(keySpace);
    fight.tmrPopadan_Timer();
    fight.tmrPopadan_Timer();
    fight.state().tmrMy = 0;
    press(keySpace);
    ASSERT_EQ(fight.state().tmrPopadan, 50);
    fight.tmrPopadan_Timer();
    fight.tmrPopadan_Timer();
    fight.tmrPopadan_Timer();
    EXPECT_EQ(fight.state().tmrPopadan, 0);
    EXPECT_EQ(fight.state().tmrAlien, 60);
}

// At health -200 the wound stage passes the sheet's three rows, and the frame comes from the last
// row, 2.
TEST_F(HitAnimation, ShowsTheLastRowOnceTheWoundsPassTheSheet) {
    armAndStart();
    for (int i = 0; i < 100; ++i)
        fight.tmrAlien_Timer();
    fight.state().alienHealth = -200; // far beyond the three rows of the sheet
    press(keySpace);
    fight.tmrPopadan_Timer();
    EXPECT_GT(fight.state().alienWound, 2);
    EXPECT_EQ(fight.alienFrameSurface().pixel(1, 1), opponentCell(fight.state().alienFrame, 2));
}

// The sheet is cropped to 64 by 200 pixels. Row 2 still counts as present and is used for stage
// 13.
TEST_F(HitAnimation, CountsARowTheSheetHoldsOnlyInPart) {
    // Rows 0 and 1 whole, row 2 only 40 of its 80 pixels high.
    const QImage sheet = makeOpponentSheet(16, 80, 4, 3).copy(0, 0, 64, 200);
    fight.setUp(defaultOpponent(), Surface(sheet));
    armAndStart();
    for (int i = 0; i < 100; ++i)
        fight.tmrAlien_Timer();
    fight.state().alienHealth = 0; // the next hit makes the stage 13
    press(keySpace);
    fight.tmrPopadan_Timer();
    EXPECT_EQ(fight.alienFrameSurface().pixel(1, 1), opponentCell(fight.state().alienFrame, 2));
}

} // namespace
} // namespace dustmire::test
