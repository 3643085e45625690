// The fight window's load: from the chosen opponent's file and sheet to the armed figure.
#include "fight_fixture.h"
#include "runtime/run_time_error.h"
#include "temp_folder.h"
#include "worked_example.h"

#include <QBuffer>

namespace dustmire::test {
namespace {

using dustmire::testing::TempCurrentFolder;

// Encodes the image as a BMP file in memory, to be written where the worked example points.
QByteArray bitmapBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

using FightLoad = FightFixture;

TEST_F(FightLoad, ReadsTheOpponentAndItsSheetAndArmsNothingYet) {
    TempCurrentFolder folder;
    folder.write("rat.txt", workedExample);
    // Four columns and two rows of 64 × 80 cells make the 256 × 160 sheet checked below.
    folder.write("monsters/rat.bmp", bitmapBytes(makeOpponentSheet(64, 80, 4, 2)));
    game.opponentFile = QStringLiteral("rat.txt");
    // Cleared so that the count below is the load's own randomize calls, expected to be exactly
    // one.
    random.seeds = 0;

    fight.Form_Load();

    EXPECT_EQ(game.alienW, 64);
    EXPECT_EQ(game.alienH, 80);
    EXPECT_EQ(game.alienSpeed, 60);
    EXPECT_EQ(game.alienFrames, 4);
    EXPECT_EQ(game.alienPicPath, QStringLiteral("monsters\\rat.bmp"));
    EXPECT_EQ(fight.state().alienMaxHealth, 150);
    EXPECT_EQ(fight.state().alienHealth, 150);
    EXPECT_EQ(fight.alienSheet().width(), 256);
    EXPECT_EQ(fight.alienSheet().height(), 160);
    EXPECT_EQ(fight.controls().lblHealthText, QStringLiteral("150"));
    EXPECT_EQ(random.seeds, 1);
    EXPECT_EQ(fight.state().weaponChosen, 0);

    // The fight then plays with that sheet: the second wound row after 12 points lost.
    fight.imgGun_Click(3);
    fight.lblStart_Click();
    for (int i = 0; i < 10; ++i)
        fight.tmrAlien_Timer();
    // Every cell has its own colour, so the pixel names which frame was drawn.
    EXPECT_EQ(fight.arena().pixel(fight.state().alienX + 1, 150), opponentCell(1, 0));
    press(keySpace);
    fight.tmrPopadan_Timer();
    EXPECT_EQ(fight.alienFrameSurface().pixel(1, 1), opponentCell(1, 1));
}

// A reading begun on a worker thread for another file than the one chosen is left alone.
TEST_F(FightLoad, TakesAReadingBegunEarlierOnlyForTheChosenFile) {
    TempCurrentFolder folder;
    folder.write("rat.txt", workedExample);
    folder.write("monsters/rat.bmp", bitmapBytes(makeOpponentSheet(64, 80, 4, 2)));
    // The other file differs only in health, 99 instead of 150, so a maximum of 150 shows the
    // earlier reading was not used.
    folder.write("other.txt", QByteArray(workedExample).replace("=150", "=99"));
    game.opponentFile = QStringLiteral("rat.txt");
    fight.startReading(OpponentReading::start(QStringLiteral("other.txt")));
    fight.Form_Load();
    EXPECT_EQ(fight.state().alienMaxHealth, 150);

    EXPECT_EQ(fight.alienSheet().width(), 256);
}

// A PNG sheet is taken as soon as its reading can no longer fail, and finished by the
// opponent's first frame, with no word from the window.
class FightLoadSheets : public FightFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(FightLoadSheets, ReadingBegunEarlierFightsWithTheSameSheet) {
    TempCurrentFolder folder;
    folder.write("rat.txt", workedExample);
    QByteArray sheet;
    QBuffer buffer(&sheet);
    buffer.open(QIODevice::WriteOnly);
    // GetParam gives "BMP" or "PNG"; either format is written under the .bmp name that the worked
    // example gives, and the test expects both to load.
    makeOpponentSheet(64, 80, 4, 2).save(&buffer, GetParam());
    folder.write("monsters/rat.bmp", sheet);
    game.opponentFile = QStringLiteral("rat.txt");
    fight.startReading(OpponentReading::start(game.opponentFile));
    fight.Form_Load();
    EXPECT_EQ(fight.state().alienMaxHealth, 150);
    fight.imgGun_Click(3);
    fight.lblStart_Click();
    for (int i = 0; i < 10; ++i)
        fight.tmrAlien_Timer();
    EXPECT_EQ(fight.arena().pixel(fight.state().alienX + 1, 150), opponentCell(1, 0));
    press(keySpace);
    fight.tmrPopadan_Timer();
    EXPECT_EQ(fight.alienFrameSurface().pixel(1, 1), opponentCell(1, 1));
    EXPECT_EQ(fight.alienSheet().size(), QSize(256, 160));
}

// Runs the test once with a BMP sheet and once with a PNG sheet.
INSTANTIATE_TEST_SUITE_P(BitmapAndPng, FightLoadSheets, ::testing::Values("BMP", "PNG"));

TEST_F(FightLoad, LeadsThroughAFightToTheDeathMessage) {
    TempCurrentFolder folder;
    folder.write("rat.txt", workedExample);
    folder.write("monsters/rat.bmp", bitmapBytes(makeOpponentSheet(64, 80, 4, 4)));
    game.opponentFile = QStringLiteral("rat.txt");
    // Every random draw is then 0.5.
    random.fallback = 0.5f;
    fight.Form_Load();
    fight.lblStart_Click(); // no weapon yet
    EXPECT_EQ(messages.text, QStringLiteral("Выберите оружие"));
    armAndStart(5);
    int ticks = 0;
    // Runs until both the walk and the knock-back timers have stopped, with a cap of 2000 ticks.
    while (fight.state().tmrAlien != 0 || fight.state().tmrPopadan != 0) {
        ASSERT_LT(++ticks, 2000);
        // The knock-back tick goes in place of the walk's while it runs.
        if (fight.state().tmrPopadan != 0)
            fight.tmrPopadan_Timer();
        else
            fight.tmrAlien_Timer();
        if (fight.state().tmrMy != 0)
            fight.tmrMy_Timer();
        // A shot every 25 ticks, so the fight wounds the opponent before it ends.
        if (ticks % 25 == 0)
            press(keySpace);
    }
    // Two messages: the refusal without a weapon, then the ending with its End button.
    EXPECT_EQ(messages.count, 2);
    EXPECT_EQ(messages.button, QStringLiteral("End"));
    EXPECT_LT(fight.state().alienHealth, 150);
    EXPECT_GT(fight.state().alienWound, 0);
}

TEST_F(FightLoad, WithAnEmptyPicturePathFightsAnOpponentThatIsNeverDrawn) {
    TempCurrentFolder folder;
    QByteArray file = workedExample;
    // An empty picture path leaves the load with a null sheet, checked below.
    file.replace("Picture  =monsters\\rat.bmp", "Picture  =");
    folder.write("rat.txt", file);
    game.opponentFile = QStringLiteral("rat.txt");
    fight.Form_Load();
    EXPECT_TRUE(fight.alienSheet().isNull());
    armAndStart();
    for (int i = 0; i < 30; ++i)
        fight.tmrAlien_Timer();
    // Only the player's patch may differ from the background, so no pixel of the opponent reached
    // the arena.
    EXPECT_TRUE(arenaEqualsBackgroundOutside(myPatch(), QRect()));
}

struct LoadFailure {
    const char* name;
    QByteArray opponentFile; // empty: no file at all
    QByteArray picture;      // empty: no picture file
    ErrorNumber number;
};

class FightLoadFailure : public FightFixture, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(FightLoadFailure, StopsWithTheFilesError) {
    TempCurrentFolder folder;
    if (!GetParam().opponentFile.isEmpty())
        folder.write("rat.txt", GetParam().opponentFile);
    if (!GetParam().picture.isEmpty())
        folder.write("monsters/rat.bmp", GetParam().picture);
    game.opponentFile = QStringLiteral("rat.txt");
    // Read by the load itself, and on a worker thread begun before it: the same error.
    for (const bool early : {false, true}) {
        if (early)
            fight.startReading(OpponentReading::start(game.opponentFile));
        try {
            fight.Form_Load();
            // Reached only when Form_Load returned instead of throwing.
            FAIL() << "no error, early " << early;
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.number(), GetParam().number) << error.report().toStdString();
        }
    }
}

// Returns a copy of the worked example with every occurrence of from replaced by to.
QByteArray withItem(const char* from, const char* to) {
    QByteArray file = workedExample;
    return file.replace(from, to);
}

// A file cut to 40 bytes ends before its items, a word where a number belongs mismatches, and
// 40000 is above 32767, the largest 16-bit signed value; the name of each case names its test.
INSTANTIATE_TEST_SUITE_P(
    Files, FightLoadFailure,
    ::testing::Values(
        LoadFailure{"NoDataFile", {}, {}, ErrorNumber::FileNotFound},
        LoadFailure{"NoPicture", workedExample, {}, ErrorNumber::FileNotFound},
        LoadFailure{"NotAPicture", workedExample, "not a picture at all",
                    ErrorNumber::InvalidPicture},
        LoadFailure{"ShortFile", workedExample.left(40), {}, ErrorNumber::PastEndOfFile},
        LoadFailure{"WordForNumber", withItem("=60", "=fast"), {}, ErrorNumber::TypeMismatch},
        LoadFailure{"HugeNumber", withItem("=150", "=40000"), {}, ErrorNumber::Overflow}),
    [](const ::testing::TestParamInfo<LoadFailure>& info) { return info.param.name; });

} // namespace
} // namespace dustmire::test
