// The selection window: the list's choice loads the fight, the picture ends the game.
#include "game_fixture.h"

#include "platform/controls.h"
#include "windows/fight_window.h"
#include "windows/selection_window.h"

#include <QListWidget>
#include <QTest>

namespace dustmire::testing {
namespace {

class SelectionWindowTest : public GameTest {
protected:
    SelectionWindow& openSelection() {
        SelectionWindow& window = forms.frmSetMonstr();
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window;
    }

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
    EXPECT_EQ(window.opponentFile(1), QStringLiteral("alien1.txt"));
    EXPECT_TRUE(window.opponentFile(0).isEmpty());
}

TEST_F(SelectionWindowTest, OpeningTheWindowChoosesNothingAlthoughTheListHasTheFocus) {
    SelectionWindow& window = openSelection();
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), window.lstMonstr());
    EXPECT_FALSE(forms.isFightLoaded());
    EXPECT_TRUE(forms.isSelectionLoaded());
    EXPECT_TRUE(forms.game().opponentFile.isEmpty());
}

TEST_F(SelectionWindowTest, AClickOnARowLoadsTheFightWithItsTitleAndUnloadsTheSelection) {
    QListWidget* list = openSelection().lstMonstr();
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
    settle();
    EXPECT_TRUE(quits.empty());
}

// The pointer resting on a row reads that opponent ahead; the click on it takes that reading.
TEST_F(SelectionWindowTest, ThePointerOnARowReadsItsOpponentAheadOfTheClick) {
    QListWidget* list = openSelection().lstMonstr();
    QTest::mouseMove(list->viewport(), rowCentre(list, 1));
    QTest::qWait(20);
    OpponentReading reading = forms.takeReadAhead();
    ASSERT_TRUE(reading.isFor(QStringLiteral("monstr2.txt")));
    EXPECT_EQ(reading.take().data.speed, 30);

    QTest::mouseMove(list->viewport(), rowCentre(list, 1) + QPoint(0, 1));
    QTest::qWait(20);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    ASSERT_TRUE(forms.isFightLoaded());
    EXPECT_EQ(forms.frmFight().fight().state().alienMaxHealth, 90);
    EXPECT_FALSE(forms.takeReadAhead().isFor(QStringLiteral("monstr2.txt")))
        << "the fight window has taken the reading";
}

TEST_F(SelectionWindowTest, TheRightAndMiddleButtonsPickNoRow) {
    QListWidget* list = openSelection().lstMonstr();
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

    // The focus put the list's cursor on the first row without selecting it; the arrow moves
    // it on to the second row and selects that.
    ASSERT_TRUE(forms.isFightLoaded());
    EXPECT_EQ(forms.game().opponentFile, QStringLiteral("monstr2.txt"));
    EXPECT_EQ(forms.frmFight().title(), QStringLiteral("Dustmire - ВОП!    Монстр"));
    EXPECT_FALSE(forms.isSelectionLoaded());
}

TEST_F(SelectionWindowTest, TheClosePictureEndsTheGameWithoutLoadingTheFight) {
    SelectionWindow& window = openSelection();
    auto* close = window.findChild<ImageControl*>(QStringLiteral("Image1"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_FALSE(forms.isFightLoaded());
}

TEST_F(SelectionWindowTest, AMissingDataFileEndsTheGameWithTheFatalReport) {
    folder.remove(QStringLiteral("alien1.txt"));
    QListWidget* list = openSelection().lstMonstr();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
    EXPECT_EQ(fatalExits, std::vector<int>{1});
    EXPECT_FALSE(forms.isFightLoaded());
}

} // namespace
} // namespace dustmire::testing
