// Set-up, start, aim cursor and weapon choice of the fight.
#include "fight/weapons.h"
#include "fight_fixture.h"

namespace dustmire::test {
namespace {

using FightSetUp = FightFixture;

// After the fixture's set-up, the opponent's size, speed, frames and picture path are copied into
// game. The opponent stays at 0,0 with all three timers stopped until the first start, and the
// random source is seeded exactly once.
TEST_F(FightSetUp, GivesTheFightVariablesTheirStartingValues) {
    const FightState& s = fight.state();
    EXPECT_EQ(game.alienW, 16);
    EXPECT_EQ(game.alienH, 80);
    EXPECT_EQ(game.alienSpeed, 60);
    EXPECT_EQ(game.alienFrames, 4);
    EXPECT_EQ(game.alienPicPath, QStringLiteral("monsters\\test.bmp"));
    EXPECT_EQ(s.alienMaxHealth, 150);
    EXPECT_EQ(s.alienHealth, 150);
    EXPECT_EQ(s.myFrameRow, 2);
    EXPECT_EQ(s.weaponChosen, 0);
    EXPECT_EQ(s.alienDY, 0);
    EXPECT_EQ(s.alienTurn, -1);
    EXPECT_EQ(s.myX, 30);
    EXPECT_EQ(s.myY, 105);
    EXPECT_EQ(s.armorResist, 40);
    EXPECT_EQ(s.armorThreshold, 6);
    EXPECT_EQ(s.dmgMin, 18);
    EXPECT_EQ(s.dmgMax, 26);
    EXPECT_EQ(s.alienX, 0);
    EXPECT_EQ(s.alienY, 0);
    EXPECT_EQ(s.tmrAlien, 0);
    EXPECT_EQ(s.tmrMy, 0);
    EXPECT_EQ(s.tmrPopadan, 0);
    EXPECT_EQ(random.seeds, 1);
}

// The label already holds the starting health but stays hidden until a start (see the next group).
TEST_F(FightSetUp, ShowsTheStartingHealthInTheHiddenLabel) {
    EXPECT_EQ(fight.controls().lblHealthText, QStringLiteral("150"));
    EXPECT_FALSE(fight.controls().lblHealthVisible);
}

// The figure is drawn at myX 30, myY 105. x 79 is inside and x 80 is not, so the cell is 50 pixels
// wide, and y 165 shows it is at least 61 high.
TEST_F(FightSetUp, DrawsThePlayerInColumnZeroOfRowTwoAndLeavesTheRestOfTheArena) {
    // The cell's top-left pixel is black, so the background shows through there.
    EXPECT_EQ(fight.arena().pixel(30, 105), fight.arenaBackground().pixel(30, 105));
    EXPECT_EQ(fight.arena().pixel(31, 105), playerCell(0, 2));
    EXPECT_EQ(fight.arena().pixel(79, 165), playerCell(0, 2));
    EXPECT_EQ(fight.arena().pixel(80, 165), fight.arenaBackground().pixel(80, 165));
    // An empty QRect as the second patch means only the player's patch may differ from the
    // background.
    EXPECT_TRUE(arenaEqualsBackgroundOutside(myPatch(), QRect()));
}

// The arena is one pixel wider and taller than the picture. The picture's last pixel is at
// 639,283, so column 640 and row 284 stay teal.
TEST_F(FightSetUp, PutsTheBackgroundPictureOnATealArena) {
    const Surface& arena = fight.arenaBackground();
    EXPECT_EQ(arena.width(), 641);
    EXPECT_EQ(arena.height(), 285);
    EXPECT_EQ(arena.pixel(640, 0), qRgb(0, 128, 128));
    EXPECT_EQ(arena.pixel(0, 284), qRgb(0, 128, 128));
    EXPECT_EQ(arena.pixel(639, 283), makeArenaPicture().pixel(639, 283));
}

// A negative width, a zero height and an empty sheet must neither crash set-up nor make ten walk
// ticks draw anything outside the player's patch.
TEST_F(FightSetUp, SurvivesAnOpponentWithoutSizeOrSheet) {
    OpponentData empty = defaultOpponent();
    empty.width = -5;
    empty.height = 0;
    empty.frames = 1;
    fight.setUp(empty, Surface());
    armAndStart();
    for (int i = 0; i < 10; ++i)
        fight.tmrAlien_Timer();
    EXPECT_TRUE(arenaEqualsBackgroundOutside(myPatch(), QRect()));
}

// A 16 by 80 frame in 4 columns and 3 rows makes a 64 by 240 sheet, so the oversized frame must be
// cut to those bounds.
TEST_F(FightSetUp, KeepsAFrameWiderThanItsSheetToTheSheetsPixels) {
    OpponentData wide = defaultOpponent();
    wide.width = 30000;
    wide.height = 30000;
    fight.setUp(wide, Surface(makeOpponentSheet(16, 80, 4, 3)));
    EXPECT_LE(fight.alienFrameSurface().width(), 64);
    EXPECT_LE(fight.alienFrameSurface().height(), 240);
}

// ---- Start ----------------------------------------------------------------------------------

using FightStart = FightFixture;

// Without a weapon the start only shows the message: the walk timer stays 0, the opponent stays at
// x 0 and the label stays hidden.
TEST_F(FightStart, WithoutAWeaponAsksForOneAndChangesNothingElse) {
    fight.lblStart_Click();
    EXPECT_EQ(messages.count, 1);
    EXPECT_EQ(messages.text, QStringLiteral("Выберите оружие"));
    EXPECT_EQ(messages.button, QStringLiteral("OK"));
    EXPECT_EQ(fight.state().tmrAlien, 0);
    EXPECT_EQ(fight.state().alienX, 0);
    EXPECT_FALSE(fight.controls().lblHealthVisible);
}

// x 650 is past the arena's last column 640, so the opponent starts out of sight. The walk timer
// takes the opponent's speed of 60.
TEST_F(FightStart, PlacesTheOpponentAtTheRightEdgeAndStartsTheWalk) {
    armAndStart();
    EXPECT_EQ(fight.state().alienX, 650);
    EXPECT_EQ(fight.state().alienY, 110);
    EXPECT_EQ(fight.state().tmrAlien, 60);
    EXPECT_TRUE(fight.controls().lblHealthVisible);
    EXPECT_EQ(messages.count, 0);
    // Nothing is drawn until the first tick; the label stays at its layout place till then.
    EXPECT_TRUE(arenaEqualsBackgroundOutside(myPatch(), QRect()));
    EXPECT_EQ(fight.controls().lblHealthLeft, 0);
}

// Sixty ticks move the opponent 120 pixels to x 530, well inside the arena, so the restart must
// erase that image.
TEST_F(FightStart, AgainWhileWalkingLeavesNoImageOfTheOpponentBehind) {
    armAndStart();
    for (int i = 0; i < 60; ++i)
        fight.tmrAlien_Timer();
    fight.lblStart_Click();
    EXPECT_EQ(fight.state().alienX, 650);
    EXPECT_TRUE(arenaEqualsBackgroundOutside(myPatch(), QRect()));
}

// Two knock-back ticks put the animation midway, and the start must clear its timer and tick count
// and resume the walk.
TEST_F(FightStart, AgainDuringAKnockBackEndsIt) {
    armAndStart();
    for (int i = 0; i < 60; ++i)
        fight.tmrAlien_Timer();
    press(keySpace); // the figure at y 105 is level with the opponent at 110
    fight.tmrPopadan_Timer();
    fight.tmrPopadan_Timer();
    fight.lblStart_Click();
    EXPECT_EQ(fight.state().tmrPopadan, 0);
    EXPECT_EQ(fight.state().hitTick, 0);
    EXPECT_EQ(fight.state().tmrAlien, 60);
    EXPECT_TRUE(arenaEqualsBackgroundOutside(myPatch(), QRect()));
}

// Forty presses of 2 pixels lift the figure from y 105 to 25. Before any start the opponent rests
// at 0,0, so the shot hits and the knock-back draws there.
TEST_F(FightStart, AgainAfterAHitBeforeTheFirstStartTakesThatImageAway) {
    fight.imgGun_Click(0);
    press(keyUp, 40); // level with the opponent's resting place at the top
    press(keySpace);
    fight.tmrPopadan_Timer();
    fight.tmrPopadan_Timer(); // drawn at the top-left corner
    fight.lblStart_Click();
    EXPECT_EQ(fight.state().tmrPopadan, 0);
    EXPECT_EQ(fight.state().hitTick, 0);
    EXPECT_TRUE(arenaEqualsBackgroundOutside(myPatch(), QRect()));
}

// The walk runs until its timer stops by itself, at the death message, and a new start must still
// reset the position and the timer.
TEST_F(FightStart, AfterTheEndStartsAFreshWalk) {
    armAndStart();
    while (fight.state().tmrAlien != 0)
        fight.tmrAlien_Timer();
    fight.lblStart_Click();
    EXPECT_EQ(fight.state().tmrAlien, 60);
    EXPECT_EQ(fight.state().alienX, 650);
    EXPECT_TRUE(arenaEqualsBackgroundOutside(myPatch(), QRect()));
}

// ---- Aim cursor -----------------------------------------------------------------------------

struct AimCase {
    // Mouse position on the arena, passed to PicArena_MouseMove.
    float x, y;
    // Expected arenaPointer: 2 for the cross-hair, 0 otherwise.
    int pointer;
};

class FightAimCursor : public FightFixture, public ::testing::WithParamInterface<AimCase> {};

// With width 16 and height 80, the cross-hair needs 300 < x < 316 and 100 < y < 180. Each edge
// case gives 0, the pixel one step inside gives 2, and fractions just past the corner, such as
// 300.5,100.5, count as inside.
TEST_P(FightAimCursor, IsACrossHairOnlyStrictlyInsideTheOpponent) {
    fight.state().alienX = 300;
    fight.state().alienY = 100; // the opponent spans x 300..316, y 100..180
    fight.PicArena_MouseMove(GetParam().x, GetParam().y);
    EXPECT_EQ(fight.controls().arenaPointer, GetParam().pointer);
}

INSTANTIATE_TEST_SUITE_P(Edges, FightAimCursor,
                         ::testing::Values(AimCase{300, 150, 0}, AimCase{301, 150, 2},
                                           AimCase{316, 150, 0}, AimCase{315, 150, 2},
                                           AimCase{308, 100, 0}, AimCase{308, 101, 2},
                                           AimCase{308, 180, 0}, AimCase{308, 179, 2},
                                           AimCase{300.5f, 100.5f, 2}, AimCase{5, 5, 0}));

// Before the first start the opponent sits at 0,0, so 1,1 lies strictly inside its 16 by 80 box.
TEST_F(FightSetUp, AimsAtTheArenasCornerBeforeTheFirstStart) {
    fight.PicArena_MouseMove(1, 1);
    EXPECT_EQ(fight.controls().arenaPointer, 2);
}

// ---- Weapons --------------------------------------------------------------------------------

struct WeaponCase {
    // Catalogue slot passed to imgGun_Click.
    int16 index;
    // Expected damage range and the player's animation row for that weapon.
    int16 dmgMin, dmgMax, row;
    // First line of the description, before the first CR LF.
    const char16_t* firstLine;
    // Number of description lines, which is one more than the CR LF count.
    int lines;
};

class FightWeaponChoice : public FightFixture, public ::testing::WithParamInterface<WeaponCase> {};

// Clicking 5 - index first puts a different choice in place, so the border check proves the
// earlier border is cleared. After any catalogue choice, weaponChosen reads -1.
TEST_P(FightWeaponChoice, SetsRangePoseBorderAndDescriptionWhileTheOpponentRests) {
    const WeaponCase& w = GetParam();
    fight.imgGun_Click(5 - w.index); // an earlier choice is replaced
    fight.imgGun_Click(w.index);
    const FightState& s = fight.state();
    EXPECT_EQ(s.dmgMin, w.dmgMin);
    EXPECT_EQ(s.dmgMax, w.dmgMax);
    EXPECT_EQ(s.myFrameRow, w.row);
    EXPECT_EQ(s.weaponChosen, -1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fight.controls().gunBorder[i], i == w.index ? 1 : 0) << i;
    const QString& text = fight.controls().txtInfoGunText;
    EXPECT_TRUE(text.startsWith(QString::fromUtf16(w.firstLine) + QStringLiteral("\r\n")));
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), w.lines - 1);
    EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
    // Counting lone CRs as well proves every CR belongs to a CR LF pair.
    EXPECT_EQ(text.count(QLatin1Char('\r')), w.lines - 1);
    // The figure is redrawn at once in the weapon's pose.
    EXPECT_EQ(fight.arena().pixel(31, 105), playerCell(0, w.row));
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, FightWeaponChoice,
    ::testing::Values(WeaponCase{0, 10, 16, 1, u"Средний пистолет (хотя многим нравится)", 6},
                      WeaponCase{1, 5, 10, 1, u"Пистолет - Хуже нет ;)", 4},
                      WeaponCase{2, 10, 22, 1, u"Пистолет лазерный!", 5},
                      WeaponCase{3, 22, 32, 2, u"Пистолет Гаусса SIC!", 5},
                      WeaponCase{4, 8, 16, 0, u"Винтовка (Assault Rifle)", 5},
                      WeaponCase{5, 35, 45, 3, u"Снайперка!!", 5}));

using FightWeapons = FightFixture;

// Weapon 3 is chosen and the walk begins, so the click on weapon 5 leaves the range, row, border
// and description of weapon 3 in place.
TEST_F(FightWeapons, ClickWhileTheOpponentWalksOnlyRecordsAChoiceAndRedraws) {
    fight.imgGun_Click(3);
    fight.lblStart_Click();
    // Setting the column by hand shows the redraw takes the current column rather than column 0.
    fight.state().myFrameCol = 2;
    fight.imgGun_Click(5);
    const FightState& s = fight.state();
    EXPECT_EQ(s.dmgMin, 22);
    EXPECT_EQ(s.dmgMax, 32);
    EXPECT_EQ(s.myFrameRow, 2);
    EXPECT_EQ(fight.controls().gunBorder[3], 1);
    EXPECT_EQ(fight.controls().gunBorder[5], 0);
    EXPECT_TRUE(fight.controls().txtInfoGunText.startsWith(QStringLiteral("Пистолет Гаусса")));
    // The redraw loads the current column of the unchanged row.
    EXPECT_EQ(fight.arena().pixel(31, 105), playerCell(2, 2));
}

// Here the walk timer is 0 because of the knock-back, and a click then takes effect like one
// before the start.
TEST_F(FightWeapons, ClickDuringAKnockBackChangesTheWeapon) {
    armAndStart(0);
    press(keySpace); // the figure at y 105 is level with the opponent at 110
    ASSERT_EQ(fight.state().tmrAlien, 0);
    fight.imgGun_Click(5);
    EXPECT_EQ(fight.state().dmgMin, 35);
}

// Index 6 lies outside the catalogue: the choice is recorded, but the starting range 18 to 26
// stays and no border is set.
TEST_F(FightWeapons, ClickOutsideTheCatalogueOnlyRecordsAChoice) {
    fight.imgGun_Click(6);
    EXPECT_EQ(fight.state().weaponChosen, -1);
    EXPECT_EQ(fight.state().dmgMin, 18);
    EXPECT_EQ(fight.controls().gunBorder, (std::array<int, 6>{}));
}

// Each catalogue description must have no blank line, pair every line feed with a CR, and mention
// its own maximum damage.
TEST(WeaponCatalogue, JoinsEveryDescriptionWithCrLfAndQuotesItsOwnRange) {
    for (const Weapon& weapon : weaponCatalogue()) {
        EXPECT_FALSE(weapon.description.contains(QStringLiteral("\n\n")));
        EXPECT_EQ(weapon.description.count(QLatin1Char('\n')),
                  weapon.description.count(QStringLiteral("\r\n")));
        EXPECT_TRUE(weapon.description.contains(QString::number(weapon.dmgMax)));
    }
}

} // namespace
} // namespace dustmire::test
