// A window closed by the window system's own means (Alt+F4, the task bar) is unloaded, and the
// game ends with status 0 when its last loaded window is gone.
#include "game_fixture.h"

#include "platform/controls.h"
#include "windows/fight_window.h"
#include "windows/message_window.h"
#include "windows/selection_window.h"

#include <QPointer>
#include <QTest>

namespace dustmire::testing {
namespace {

class SystemCloseTest : public GameTest {
protected:
    // Fight and message open: closing one leaves the other loaded and the game on; closing
    // that one too ends the game.
    void closeBothInTurn(bool fightFirst) {
        FightWindow& fight = openFight();
        click(fight, "Image2");
        QWidget* first = fightFirst ? static_cast<QWidget*>(&fight) : &forms.frmMessage();
        QWidget* second = fightFirst ? static_cast<QWidget*>(&forms.frmMessage()) : &fight;
        first->close();
        settle();
        EXPECT_TRUE(quits.empty());
        EXPECT_EQ(forms.isFightLoaded(), !fightFirst);
        EXPECT_EQ(forms.isMessageLoaded(), fightFirst);
        second->close();
        settle();
        EXPECT_EQ(quits, std::vector<int>{0});
        EXPECT_FALSE(forms.isFightLoaded() || forms.isMessageLoaded());
    }
};

TEST_F(SystemCloseTest, ClosingTheWalkingFightUnderAMessageStopsItsTimersAndOkThenEndsTheGame) {
    FightWindow& fight = openFight();
    click(fight, "imgGun0");
    click(fight, "lblStart");
    click(fight, "Image2"); // the note, with "OK"
    // The opponent one step from the player: a walk that ran on would show the death message.
    fight.fight().state().alienX = static_cast<int16>(fight.fight().state().myX + 52);
    QPointer<FightWindow> closed = &fight;

    fight.close(); // what the window system's close asks of a window
    settle();
    EXPECT_TRUE(closed.isNull()) << "unloaded, with its timers";
    EXPECT_FALSE(forms.isFightLoaded());
    ASSERT_TRUE(forms.isMessageLoaded());
    EXPECT_TRUE(quits.empty()) << "the message is still loaded";

    QTest::qWait(200);
    EXPECT_EQ(forms.game().msgButton, QStringLiteral("OK")) << "no death message over nothing";

    auto* ok = forms.frmMessage().findChild<LabelControl*>(QStringLiteral("Label2"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(quits, std::vector<int>{0}) << "the last loaded window is gone";
    EXPECT_TRUE(sound.played.isEmpty());
}

TEST_F(SystemCloseTest, FightThenMessageClosedBySystemEndsTheGameWithStatus0) {
    closeBothInTurn(true);
}

TEST_F(SystemCloseTest, MessageThenFightClosedBySystemEndsTheGameWithStatus0) {
    closeBothInTurn(false);
}

TEST_F(SystemCloseTest, ClosingTheMessageLeavesTheFightRunning) {
    FightWindow& fight = openFight();
    click(fight, "Image2");
    forms.frmMessage().close();
    settle();
    EXPECT_FALSE(forms.isMessageLoaded());
    EXPECT_TRUE(forms.isFightLoaded());
    EXPECT_TRUE(quits.empty());
}

TEST_F(SystemCloseTest, ClosingTheSelectionWindowEndsTheGame) {
    SelectionWindow& selection = forms.frmSetMonstr();
    selection.show();
    selection.close();
    settle();
    EXPECT_FALSE(forms.isSelectionLoaded());
    EXPECT_FALSE(forms.isFightLoaded());
    EXPECT_EQ(quits, std::vector<int>{0});
}

} // namespace
} // namespace dustmire::testing
