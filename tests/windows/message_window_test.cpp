// The message window: its text, its one button, the death message's end, a second message.
#include "game_fixture.h"

#include "platform/controls.h"
#include "windows/fight_window.h"
#include "windows/message_window.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace dustmire::testing {
namespace {

const QString infoNote =
    QStringLiteral("Привет, сдесь будет информация о создателях и прочая болтовня... пока ее нет!");

class MessageWindowTest : public GameTest {
protected:
    // A message always has the fight window behind it: with no window left loaded after its
    // button, the game would end.
    MessageWindowTest() { openFight(); }

    void showMessage(const QString& text, const QString& button) {
        forms.game().msgText = text;
        forms.game().msgButton = button;
        forms.showMessage();
    }

    void clickButton() {
        auto* button = forms.frmMessage().findChild<LabelControl*>(QStringLiteral("Label2"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(MessageWindowTest, ShowsTheTextOfTheMessageAndAnOkButton) {
    showMessage(QStringLiteral("Выберите оружие"), QStringLiteral("OK"));
    ASSERT_TRUE(forms.isMessageLoaded());
    MessageWindow& window = forms.frmMessage();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.text(), QStringLiteral("Выберите оружие"));
    auto* button = window.findChild<LabelControl*>(QStringLiteral("Label2"));
    EXPECT_EQ(button->text(), QStringLiteral("Ok"));
}

struct ButtonCase {
    const char* msgButton;
    bool endsTheGame;
};

TEST_F(MessageWindowTest, OnlyExactlyEndEndsTheGameEveryOtherButtonCloses) {
    const ButtonCase cases[] = {
        {"End", true}, {"end", false}, {"END", false}, {"OK", false}, {"Ok", false}, {"", false},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.msgButton);
        showMessage(QStringLiteral("text"), QString::fromLatin1(c.msgButton));
        clickButton();
        EXPECT_FALSE(forms.isMessageLoaded());
        EXPECT_EQ(forms.isEnding(), c.endsTheGame);
        EXPECT_EQ(sound.played.contains(QStringLiteral("end.wav")), c.endsTheGame);
        if (c.endsTheGame)
            return; // the game is over; nothing further can be shown
        settle();
    }
}

TEST_F(MessageWindowTest, EndClosesEveryWindowAtOnceThenExitsWhenTheSoundHasPlayed) {
    openFight();
    showMessage(QStringLiteral("смерть"), QStringLiteral("End"));
    clickButton();

    EXPECT_FALSE(forms.isFightLoaded());
    EXPECT_FALSE(forms.isMessageLoaded());
    EXPECT_EQ(sound.played, QStringList{QStringLiteral("end.wav")});
    QTest::qWait(60);
    EXPECT_TRUE(quits.empty()) << "the game waits while end.wav plays";

    sound.playing = false;
    EXPECT_TRUE(QTest::qWaitFor([this] { return !quits.empty(); }, 1000));
    EXPECT_EQ(quits, std::vector<int>{0});
}

TEST_F(MessageWindowTest, EndWaitsForTheSoundNoLongerThanItsLimit) {
    forms.setEndSoundLimit(50);
    showMessage(QStringLiteral("смерть"), QStringLiteral("End"));
    clickButton();
    // The recording sound never stops by itself.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !quits.empty(); }, 2000));
    EXPECT_EQ(quits, std::vector<int>{0});
}

TEST_F(MessageWindowTest, EndWithoutASoundEndsAtOnce) {
    sound.audible = false; // no end.wav, no device: silence
    openFight();
    showMessage(QStringLiteral("смерть"), QStringLiteral("End"));
    clickButton();
    EXPECT_FALSE(forms.isFightLoaded());
    EXPECT_EQ(quits, std::vector<int>{0}) << "nothing to wait for";
}

// How long the event loop takes, on this machine and now, to notice that `ms` have passed: the
// floor of any wait the game makes through it.
qint64 eventLoopWait(qint64 ms) {
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    QTimer::singleShot(ms, [&done] { done = true; });
    EXPECT_TRUE(QTest::qWaitFor([&done] { return done; }, 30000));
    return clock.elapsed();
}

TEST_F(MessageWindowTest, EndWaitsNoLongerThanTheSoundsLengthAndALittle) {
    sound.length = 100; // a sound that claims to play on and on, but is 100 ms long
    showMessage(QStringLiteral("смерть"), QStringLiteral("End"));
    const qint64 allowed = 100 + Forms::endSoundSlackMs;
    const qint64 floorBefore = eventLoopWait(allowed);
    QElapsedTimer clock;
    clock.start();
    clickButton();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !quits.empty(); }, 30000));
    const qint64 elapsed = clock.elapsed();
    // Against a plain wait of the same length measured beside it, so that a busy machine, which
    // makes both late, fails neither.
    const qint64 floor = std::max(floorBefore, eventLoopWait(allowed));
    EXPECT_GE(elapsed, 100);
    EXPECT_LT(elapsed, floor + 100) << "a plain wait of " << allowed << " ms took " << floor;
}

TEST_F(MessageWindowTest, AMessageWhileOneIsOpenKeepsTheTextAndTakesTheNewButton) {
    showMessage(infoNote, QStringLiteral("OK"));
    const MessageWindow* first = &forms.frmMessage();
    showMessage(QStringLiteral("второе"), QStringLiteral("End"));
    EXPECT_EQ(&forms.frmMessage(), first);
    EXPECT_EQ(forms.frmMessage().text(), infoNote);
    clickButton();
    EXPECT_TRUE(forms.isEnding());
    EXPECT_EQ(sound.played, QStringList{QStringLiteral("end.wav")});
}

TEST_F(MessageWindowTest, AClosedMessageIsLoadedAfreshWithTheNewText) {
    showMessage(QStringLiteral("первое"), QStringLiteral("OK"));
    clickButton();
    settle();
    showMessage(QStringLiteral("второе"), QStringLiteral("OK"));
    EXPECT_EQ(forms.frmMessage().text(), QStringLiteral("второе"));
}

TEST_F(MessageWindowTest, StartWithoutAWeaponAsksForOneWithOk) {
    FightWindow& fight = openFight();
    click(fight, "lblStart");
    ASSERT_TRUE(forms.isMessageLoaded());
    EXPECT_EQ(forms.frmMessage().text(), QStringLiteral("Выберите оружие"));
    EXPECT_EQ(forms.game().msgButton, QStringLiteral("OK"));
    EXPECT_FALSE(fight.findChild<QWidget*>(QStringLiteral("lblHealth"))->isVisible());
    EXPECT_EQ(fight.fight().state().tmrAlien, 0);
}

TEST_F(MessageWindowTest, TheInformationPictureShowsTheNoteWithOk) {
    FightWindow& fight = openFight();
    click(fight, "Image2");
    ASSERT_TRUE(forms.isMessageLoaded());
    EXPECT_EQ(forms.frmMessage().text(), infoNote);
    EXPECT_EQ(forms.game().msgButton, QStringLiteral("OK"));
    clickButton();
    EXPECT_FALSE(forms.isMessageLoaded());
    EXPECT_FALSE(forms.isEnding());
}

TEST_F(MessageWindowTest, TheDeathMessageWhileTheNoteIsOpenKeepsTheNoteAndItsButtonEnds) {
    FightWindow& fight = openFight();
    click(fight, "imgGun0");
    click(fight, "lblStart");
    click(fight, "Image2");
    ASSERT_EQ(forms.frmMessage().text(), infoNote);

    // The opponent one step from the player: the next walking tick reaches him.
    Fight& logic = fight.fight();
    logic.state().alienX = static_cast<int16>(logic.state().myX + 52);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return forms.game().msgButton == QStringLiteral("End"); }, 2000));
    EXPECT_EQ(logic.state().tmrAlien, 0);
    EXPECT_EQ(forms.frmMessage().text(), infoNote);

    clickButton();
    EXPECT_TRUE(forms.isEnding());
    EXPECT_TRUE(sound.played.endsWith(QStringLiteral("end.wav")));
}

TEST_F(MessageWindowTest, TheFightsClosePictureEndsTheGameAlsoWithAMessageOpen) {
    FightWindow& fight = openFight();
    click(fight, "Image2");
    click(fight, "imgClose");
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_FALSE(forms.isMessageLoaded());
    EXPECT_TRUE(sound.played.isEmpty());
}

} // namespace
} // namespace dustmire::testing
