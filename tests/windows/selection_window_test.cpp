// The selection window: the list's choice loads the fight, the picture ends the game.
#include "game_fixture.h"

#include "platform/controls.h"
#include "windows/fight_window.h"
#include "windows/selection_window.h"

#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTest>
#include <QThreadPool>

namespace dustmire::testing {
namespace {

// Tests of the selection window over the fixture's data folder, whose catalogue lists two
// opponents; each test opens the window itself through openSelection, so no fight is loaded at the
// start.
class SelectionWindowTest : public GameTest {
protected:
    // Shows the window and waits until it is active, so that key clicks reach the list and the
    // focus check sees the list focused; a window that never becomes active fails the test but is
    // still returned.
    SelectionWindow& openSelection() {
        SelectionWindow& window = forms.frmSetMonstr();
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window;
    }

    // Centre of the row's rectangle in viewport coordinates, which is what the mouse helpers
    // expect when they are given list->viewport() as the target.
    static QPoint rowCentre(QListWidget* list, int row) {
        return list->visualItemRect(list->item(row)).center();
    }
};

TEST_F(SelectionWindowTest, ListsTheCatalogueInFileOrder) {
    SelectionWindow& window = openSelection();
    QListWidget* list = window.lstMonstr();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Чужой"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Монстр"));
    // The number opponentFile takes is not the row: row 0 chooses alien1.txt (see the arrow-key
    // test), yet opponentFile(1) returns that file and opponentFile(0) is empty.
    EXPECT_EQ(window.opponentFile(1), QStringLiteral("alien1.txt"));
    EXPECT_TRUE(window.opponentFile(0).isEmpty());
}

TEST_F(SelectionWindowTest, OpeningTheWindowChoosesNothingAlthoughTheListHasTheFocus) {
    SelectionWindow& window = openSelection();
    // The short wait lets queued focus and selection events run first, so a row chosen merely by
    // the list taking the focus would show up as a loaded fight.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), window.lstMonstr());
    EXPECT_FALSE(forms.isFightLoaded());
    EXPECT_TRUE(forms.isSelectionLoaded());
    EXPECT_TRUE(forms.game().opponentFile.isEmpty());
}

TEST_F(SelectionWindowTest, AClickOnARowLoadsTheFightWithItsTitleAndUnloadsTheSelection) {
    QListWidget* list = openSelection().lstMonstr();
    // A left click on the second row picks monstr2.txt; the 48, 30 and 90 checked below are the
    // width, speed and health that file holds in the fixture's folder.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));

    EXPECT_EQ(forms.game().opponentFile, QStringLiteral("monstr2.txt"));
    ASSERT_TRUE(forms.isFightLoaded());
    FightWindow& fight = forms.frmFight();
    EXPECT_EQ(fight.title(), QStringLiteral("Dustmire - ВОП!    Монстр"));
    EXPECT_TRUE(fight.isVisible());
    // The fight's load handler has read the chosen data file.
    EXPECT_EQ(forms.game().alienW, 48);
    EXPECT_EQ(forms.game().alienSpeed, 30);
    EXPECT_EQ(fight.fight().state().alienMaxHealth, 90);
    EXPECT_FALSE(forms.isSelectionLoaded());
    // Pending events run before the check, so a quit queued when the selection window unloaded
    // would be seen; with the fight loaded there is none.
    settle();
    EXPECT_TRUE(quits.empty());
}

// The pointer resting on a row reads that opponent ahead; the click on it takes that reading.
TEST_F(SelectionWindowTest, ThePointerOnARowReadsItsOpponentAheadOfTheClick) {
    QListWidget* list = openSelection().lstMonstr();
    QTest::mouseMove(list->viewport(), rowCentre(list, 1));
    // The hover starts the reading ahead; the wait gives it time to finish before takeReadAhead
    // removes it from forms.
    QTest::qWait(20);
    OpponentReading reading = forms.takeReadAhead();
    ASSERT_TRUE(reading.isFor(QStringLiteral("monstr2.txt")));
    EXPECT_EQ(reading.take().data.speed, 30);

    // Moving one pixel within the same row hovers it again after the reading was taken; the click
    // consumes what is there, and afterwards no reading for monstr2.txt is left.
    QTest::mouseMove(list->viewport(), rowCentre(list, 1) + QPoint(0, 1));
    QTest::qWait(20);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    ASSERT_TRUE(forms.isFightLoaded());
    EXPECT_EQ(forms.frmFight().fight().state().alienMaxHealth, 90);
    EXPECT_FALSE(forms.takeReadAhead().isFor(QStringLiteral("monstr2.txt")))
        << "the fight window has taken the reading";
}

// A data file saved between the hover and the click: the click reads it again.
TEST_F(SelectionWindowTest, ADataFileChangedAfterTheReadingAheadIsReadAgain) {
    QListWidget* list = openSelection().lstMonstr();
    QTest::mouseMove(list->viewport(), rowCentre(list, 1));
    // Waiting for the global pool makes the reading ahead finish before the file is rewritten, so
    // the rewrite surely comes after that reading.
    QThreadPool::globalInstance()->waitForDone();
    folder.write(QStringLiteral("monstr2.txt"),
                 QByteArrayLiteral("Width    =48\r\nHeight   =60\r\nSpeed    =45\r\n"
                                   "Frames   =3\r\nHealth   =120\r\nPicture  =monstr.bmp\r\n"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    ASSERT_TRUE(forms.isFightLoaded());
    // Speed 45 and health 120 come only from the rewritten file, not from the earlier reading's 30
    // and 90.
    EXPECT_EQ(forms.game().alienSpeed, 45);
    EXPECT_EQ(forms.frmFight().fight().state().alienMaxHealth, 120);
}

// A sheet replaced between the hover and the click: the fight gets the new one.
TEST_F(SelectionWindowTest, ASheetReplacedAfterTheReadingAheadIsReadAgain) {
    QListWidget* list = openSelection().lstMonstr();
    QTest::mouseMove(list->viewport(), rowCentre(list, 1));
    QThreadPool::globalInstance()->waitForDone();
    // One colour over the whole 48*3 by 60*12 image, so any pixel read back, here (1,1), tells
    // which sheet the fight holds; it is saved under another name and then moved into place.
    QImage green(48 * 3, 60 * 12, QImage::Format_RGB32);
    green.fill(qRgb(20, 220, 20));
    ASSERT_TRUE(green.save(folder.path() + QStringLiteral("/monstr.new.bmp")));
    ASSERT_TRUE(QFile::remove(folder.path() + QStringLiteral("/monstr.bmp")));
    ASSERT_TRUE(QFile::rename(folder.path() + QStringLiteral("/monstr.new.bmp"),
                              folder.path() + QStringLiteral("/monstr.bmp")));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    ASSERT_TRUE(forms.isFightLoaded());
    EXPECT_EQ(forms.frmFight().fight().alienSheet().image().pixel(1, 1), qRgb(20, 220, 20));
}

// A reading that failed (the sheet was missing) is not served once the pack is mended: the
// click reads again, and the fight plays.
TEST_F(SelectionWindowTest, AFailedReadingAheadIsReadAgainAtTheClick) {
    const QString sheet = folder.path() + QStringLiteral("/monstr.bmp");
    // With the sheet moved away the reading ahead fails; moving it back before the click leaves
    // the folder whole again.
    ASSERT_TRUE(QFile::rename(sheet, sheet + QStringLiteral(".away")));
    QListWidget* list = openSelection().lstMonstr();
    QTest::mouseMove(list->viewport(), rowCentre(list, 1));
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(QFile::rename(sheet + QStringLiteral(".away"), sheet));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    ASSERT_TRUE(forms.isFightLoaded());
    // No fatal exit: the failure of the earlier reading is not delivered at the click.
    EXPECT_TRUE(fatalExits.empty());
    EXPECT_EQ(forms.frmFight().fight().state().alienMaxHealth, 90);
}

// The other way: a file broken after a good reading ahead stops the game as it is now.
TEST_F(SelectionWindowTest, ADataFileBrokenAfterTheReadingAheadIsReportedAsItIsNow) {
    QListWidget* list = openSelection().lstMonstr();
    QTest::mouseMove(list->viewport(), rowCentre(list, 1));
    QThreadPool::globalInstance()->waitForDone();
    // The data file is removed after a good reading; the click ends the game with status 1 and
    // does not fall back on that reading.
    folder.remove(QStringLiteral("monstr2.txt"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    EXPECT_EQ(fatalExits, std::vector<int>{1});
    EXPECT_FALSE(forms.isFightLoaded());
}

TEST_F(SelectionWindowTest, TheRightAndMiddleButtonsPickNoRow) {
    QListWidget* list = openSelection().lstMonstr();
    // Each non-left button both clicks row 0 and double-clicks row 1; none of them selects a row
    // or loads the fight.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(list->viewport(), button, {}, rowCentre(list, 0));
        QTest::mouseDClick(list->viewport(), button, {}, rowCentre(list, 1));
    }
    EXPECT_FALSE(forms.isFightLoaded());
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST_F(SelectionWindowTest, AnArrowKeyInTheListChoosesAsAClickDoes) {
    QListWidget* list = openSelection().lstMonstr();
    QTest::keyClick(list, Qt::Key_Down);

    // The list's caret rests on the first row, unselected; the first arrow selects that row.
    ASSERT_TRUE(forms.isFightLoaded());
    EXPECT_EQ(forms.game().opponentFile, QStringLiteral("alien1.txt"));
    EXPECT_EQ(forms.frmFight().title(), QStringLiteral("Dustmire - ВОП!    Чужой"));
    // Choosing a row unloads the selection window, just as a click does.
    EXPECT_FALSE(forms.isSelectionLoaded());
}

// The first navigation key, whichever way it points, selects the caret's row: the first one.
struct FirstKey {
    const char* name;
    Qt::Key key;
    const char* chosen; // the data file of the row chosen
};

// The same fixture, run once for each FirstKey value below.
class FirstKeyTest : public SelectionWindowTest, public ::testing::WithParamInterface<FirstKey> {};

TEST_P(FirstKeyTest, ChoosesTheCaretRow) {
    QListWidget* list = openSelection().lstMonstr();
    // Whichever way the key points, the expected file is alien1.txt, the caret's first row.
    QTest::keyClick(list, GetParam().key);
    ASSERT_TRUE(forms.isFightLoaded());
    EXPECT_EQ(forms.game().opponentFile, QString::fromLatin1(GetParam().chosen));
    EXPECT_FALSE(forms.isSelectionLoaded());
}

// The name field becomes each test's suffix, as in Keys/FirstKeyTest.ChoosesTheCaretRow/PageDown,
// and gtest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Keys, FirstKeyTest,
                         ::testing::Values(FirstKey{"Up", Qt::Key_Up, "alien1.txt"},
                                           FirstKey{"Down", Qt::Key_Down, "alien1.txt"},
                                           FirstKey{"Left", Qt::Key_Left, "alien1.txt"},
                                           FirstKey{"Right", Qt::Key_Right, "alien1.txt"},
                                           FirstKey{"Home", Qt::Key_Home, "alien1.txt"},
                                           FirstKey{"End", Qt::Key_End, "alien1.txt"},
                                           FirstKey{"PageUp", Qt::Key_PageUp, "alien1.txt"},
                                           FirstKey{"PageDown", Qt::Key_PageDown, "alien1.txt"},
                                           FirstKey{"Space", Qt::Key_Space, "alien1.txt"}),
                         [](const ::testing::TestParamInfo<FirstKey>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SelectionWindowTest, OtherKeysChooseNothing) {
    QListWidget* list = openSelection().lstMonstr();
    // A letter, Tab and F1 are not navigation keys, so none of them selects a row, even when Tab
    // moves the focus off the list.
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Tab, Qt::Key_F1})
        QTest::keyClick(list, key);
    EXPECT_FALSE(forms.isFightLoaded());
    EXPECT_TRUE(forms.isSelectionLoaded());
}

TEST_F(SelectionWindowTest, TheClosePictureEndsTheGameWithoutLoadingTheFight) {
    SelectionWindow& window = openSelection();
    // Image1 is the window's close picture; its click quits with status 0 rather than taking the
    // fatal path with status 1.
    auto* close = window.findChild<ImageControl*>(QStringLiteral("Image1"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_FALSE(forms.isFightLoaded());
}

TEST_F(SelectionWindowTest, AMissingDataFileEndsTheGameWithTheFatalReport) {
    // Row 0 chooses alien1.txt, so with that file removed the click's reading fails and the game
    // ends through the fatal report with status 1, leaving no fight window.
    folder.remove(QStringLiteral("alien1.txt"));
    QListWidget* list = openSelection().lstMonstr();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
    EXPECT_EQ(fatalExits, std::vector<int>{1});
    EXPECT_FALSE(forms.isFightLoaded());
}

} // namespace
} // namespace dustmire::testing
