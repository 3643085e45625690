// An overflow in the fight names the handler, the opponent's file and the value to lower, and
// the values the checker flags are exactly those that overflow in an ordinary fight.
#include "fight/fight_overflows.h"
#include "fight_fixture.h"

namespace dustmire::test {
namespace {

struct OverflowCase {
    const char* name;
    int16 width, height, frames, health;
    const char* report; // expected in the overflow's report, or nullptr when the fight runs on
};

OpponentData opponentOf(const OverflowCase& c) {
    OpponentData data;
    data.width = c.width;
    data.height = c.height;
    data.speed = 50;
    data.frames = c.frames;
    data.health = c.health;
    return data;
}

class FightOverflow : public FightFixture, public ::testing::WithParamInterface<OverflowCase> {
protected:
    // An ordinary start of a fight with the strongest weapon: the pointer over the opponent, a
    // first hit of the highest damage at once, the knock-back, the pointer over the opponent
    // again, then a few steps of the walk.
    // Returns the report of the error that stopped it, or an empty string.
    QString fightAFewSeconds() {
        try {
            game.opponentFile = QStringLiteral("rat.txt");
            fight.setUp(opponentOf(GetParam()), Surface(makeOpponentSheet(4, 4, 2, 2)));
            armAndStart(5);
            fight.PicArena_MouseMove(fight.state().alienX + 1.0f, fight.state().alienY + 1.0f);
            random.script({0.0f, highestDraw, 0.0f}); // no armour share, the top damage
            press(keySpace);
            EXPECT_NE(fight.state().tmrPopadan, 0) << "the shot missed";
            for (int tick = 0; tick < 5; ++tick)
                fight.tmrPopadan_Timer();
            fight.PicArena_MouseMove(fight.state().alienX + 1.0f, fight.state().alienY + 1.0f);
            for (int tick = 0; tick < 4; ++tick)
                fight.tmrAlien_Timer();
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.number(), ErrorNumber::Overflow) << error.report().toStdString();
            return error.report();
        }
        return {};
    }
};

TEST_P(FightOverflow, NamesHandlerFileAndValueAsTheCheckerDoes) {
    const OverflowCase& c = GetParam();
    const QString report = fightAFewSeconds();
    const std::vector<dustmire::FightOverflow> flagged = fightOverflows(opponentOf(c));
    if (!c.report) {
        EXPECT_TRUE(report.isEmpty()) << report.toStdString();
        EXPECT_TRUE(flagged.empty()) << flagged.front().values.toStdString();
        return;
    }
    EXPECT_TRUE(report.contains(QString::fromUtf8(c.report))) << report.toStdString();
    // The checker flags the very values the game names.
    bool named = false;
    for (const auto& overflow : flagged)
        named = named || report.contains(QStringLiteral("rat.txt: ") + overflow.values + ")");
    EXPECT_TRUE(named) << report.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Values, FightOverflow,
    ::testing::Values(
        OverflowCase{"WidestThatFits", 32107, 4, 1, 150, nullptr},
        OverflowCase{"WidthWithItsMargin", 32767, 4, 1, 150,
                     "Run-time error 6: Overflow (fight start; rat.txt: Width 32767)"},
        OverflowCase{"RightEdgeAfterAFirstHit", 32108, 4, 1, 150,
                     "(aim cursor; rat.txt: Width 32108)"},
        OverflowCase{"TallestThatFits", 4, 32657, 1, 150, nullptr},
        OverflowCase{"HeightWithItsMargin", 4, 32743, 1, 150,
                     "(fight start; rat.txt: Height 32743)"},
        OverflowCase{"BottomEdgeAtTheStart", 4, 32658, 1, 150,
                     "(aim cursor; rat.txt: Height 32658)"},
        OverflowCase{"LastFrameThatFits", 16383, 4, 3, 150, nullptr},
        OverflowCase{"LastFramePastTheRange", 16384, 4, 3, 150,
                     "(opponent's knock-back; rat.txt: Frames 3, Width 16384)"},
        OverflowCase{"NoFramesCountedDown", 8000, 4, 0, 150,
                     "(opponent's knock-back; rat.txt: Frames 0, Width 8000)"},
        OverflowCase{"FewestFrames", 4, 4, -32768, 150,
                     "(opponent's knock-back; rat.txt: Frames -32768)"},
        OverflowCase{"LowestHealthThatTakesAHit", 4, 4, 1, -32724, nullptr},
        OverflowCase{"HealthBelowIt", 4, 4, 1, -32725, "(shot; rat.txt: Health -32725)"},
        OverflowCase{"LowestHealth", 4, 4, 1, -32768, "(shot; rat.txt: Health -32768)"},
        OverflowCase{"HighestHealth", 4, 4, 1, 32767, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The walk's timer takes its interval from Speed, at the start and again at the end of a
// knock-back; a negative one is refused there with error 380, named as an overflow is.
struct SpeedCase {
    const char* name;
    int16 speed;
    const char* report; // expected report, or nullptr when the fight runs on
};

class WalkInterval : public FightFixture, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(WalkInterval, ANegativeSpeedIsRefusedAtTheStart) {
    const SpeedCase& c = GetParam();
    game.opponentFile = QStringLiteral("rat.txt");
    OpponentData data = opponentOf({"", 4, 4, 1, 150, nullptr});
    data.speed = c.speed;
    fight.setUp(data, Surface(makeOpponentSheet(4, 4, 2, 2)));
    EXPECT_EQ(refusedSpeed(c.speed).isEmpty(), c.report == nullptr);
    if (!c.report) {
        EXPECT_NO_THROW(armAndStart(0));
        EXPECT_EQ(fight.state().tmrAlien, c.speed);
        return;
    }
    try {
        armAndStart(0);
        FAIL() << "the start took Speed " << c.speed;
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number(), ErrorNumber::InvalidValue);
        EXPECT_EQ(error.report(), QString::fromUtf8(c.report));
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, WalkInterval,
                         ::testing::Values(SpeedCase{"Zero", 0, nullptr},
                                           SpeedCase{"One", 1, nullptr},
                                           SpeedCase{"Highest", 32767, nullptr},
                                           SpeedCase{"MinusOne", -1,
                                                     "Run-time error 380: Invalid property value "
                                                     "(fight start; rat.txt: Speed -1)"},
                                           SpeedCase{"Lowest", -32768,
                                                     "Run-time error 380: Invalid property value "
                                                     "(fight start; rat.txt: Speed -32768)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FightFixture, ANegativeSpeedIsRefusedWhenAKnockBackEnds) {
    game.opponentFile = QStringLiteral("rat.txt");
    fight.setUp(opponentOf({"", 4, 4, 1, 150, nullptr}), Surface(makeOpponentSheet(4, 4, 2, 2)));
    armAndStart(5);
    random.script({0.0f, 0.0f, 0.0f});
    press(keySpace);
    ASSERT_NE(fight.state().tmrPopadan, 0) << "the shot missed";
    game.alienSpeed = -7;
    try {
        for (int tick = 0; tick < 5; ++tick)
            fight.tmrPopadan_Timer();
        FAIL() << "the knock-back's end took Speed -7";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.report(), QStringLiteral("Run-time error 380: Invalid property value "
                                                 "(opponent's knock-back; rat.txt: Speed -7)"));
    }
}

} // namespace
} // namespace dustmire::test
