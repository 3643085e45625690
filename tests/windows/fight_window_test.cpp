// The fight window: keys before any control, weapon borders, the aim pointer, the arena's
// picture, the timers and a failing handler.
#include "game_fixture.h"

#include "platform/controls.h"
#include "platform/surface_view.h"
#include "windows/fight_window.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QThreadPool>
#include <QWindow>

namespace dustmire::testing {
namespace {

// Opens the fight window against alien1.txt and makes it the active window, since the key tests
// depend on focus inside it.
class FightWindowTest : public GameTest {
protected:
    FightWindowTest() {
        forms.game().opponentFile = QStringLiteral("alien1.txt");
        window = &forms.frmFight();
        window->showModeless();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // A missing control is recorded as a failure carrying its name, and null is returned.
    template <class Control = QWidget> Control* control(const QString& name) {
        auto* found = window->findChild<Control*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    void click(const QString& name) { QTest::mouseClick(control(name), Qt::LeftButton); }

    // A key as the window system delivers it: to the window, then to the focused control.
    void press(Qt::Key key, bool autoRepeat = false) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        // The event goes to the QWindow rather than to a widget, so Qt's own routing chooses the
        // receiver, as it would for a real key.
        QCoreApplication::sendEvent(window->windowHandle(), &event);
    }

    // A move with no button held, sent straight to the arena in its own coordinates.
    void moveMouseOnArena(QPoint at) {
        QWidget* arena = control(QStringLiteral("PicArena"));
        QMouseEvent event(QEvent::MouseMove, QPointF(at), arena->mapToGlobal(QPointF(at)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(arena, &event);
    }

    // A reference into the live fight, so a read made after a key or a click sees the state it
    // left.
    const FightState& state() const { return window->fight().state(); }

    FightWindow* window = nullptr;
};

TEST_F(FightWindowTest, ShowingTheWindowGetsTheSoundOutputReadyOnceWithTheShotDecodedAhead) {
    // QTRY_COMPARE polls until the first paint has prepared the output; the update and wait that
    // follow check that a later paint prepares nothing again.
    QTRY_COMPARE(sound.prepared, 1); // after the window's first paint
    window->update();
    QTest::qWait(50);
    EXPECT_EQ(sound.prepared, 1);
    EXPECT_EQ(sound.preparedAhead, QStringList{QStringLiteral("Pli4.wav")});
    EXPECT_TRUE(sound.played.isEmpty());
}

TEST_F(FightWindowTest, TheArenaHasTheFocusWhenTheWindowOpens) {
    EXPECT_EQ(QApplication::focusWidget(), control(QStringLiteral("PicArena")));
}

TEST_F(FightWindowTest, UpDownAndSpaceReachTheKeyHandlerWhicheverControlHasTheFocus) {
    // The same keys are tried with the arena and with the text box focused, since the read-only
    // box could otherwise take the arrows.
    for (const char* focused : {"PicArena", "txtInfoGun"}) {
        SCOPED_TRACE(focused);
        control(QString::fromLatin1(focused))->setFocus();
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(focused));
        const int16 y = state().myY;
        press(Qt::Key_Down);
        // Down adds 2 and each Up takes 2, so y + 2 - 2 - 2 = y - 2 shows that the auto-repeated
        // Up also counts.
        EXPECT_EQ(state().myY, y + 2);
        press(Qt::Key_Up);
        press(Qt::Key_Up, /*autoRepeat=*/true);
        EXPECT_EQ(state().myY, y - 2);

        sound.played.clear();
        press(Qt::Key_Space);
        EXPECT_EQ(sound.played, QStringList{QStringLiteral("Pli4.wav")});
        EXPECT_EQ(state().tmrMy, 100);
        EXPECT_TRUE(control<QLabel>(QStringLiteral("lblMessage"))
                        ->text()
                        .contains(QStringLiteral("Вы промазали :(")));
        // Waiting for tmrMy to reach 0 lets the next focus case start with no animation running.
        ASSERT_TRUE(QTest::qWaitFor([this] { return state().tmrMy == 0; }, 2000))
            << "the firing animation runs on the window's timer and stops itself";
    }
}

// Only Up, Down and Space act, so these five keys leave the position and the sound alone.
TEST_F(FightWindowTest, LeftRightAndOtherKeysMoveNothing) {
    const int16 y = state().myY;
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_A, Qt::Key_Escape, Qt::Key_F5})
        press(key);
    EXPECT_EQ(state().myY, y);
    EXPECT_TRUE(sound.played.isEmpty());
}

TEST_F(FightWindowTest, TheChosenWeaponAloneHasABorderAndItsDescriptionIsShown) {
    auto* info = control<QPlainTextEdit>(QStringLiteral("txtInfoGun"));
    // Clicking 4 twice checks that a repeated click keeps the same single border, and the loop
    // ends on weapon 0, whose description is checked after it.
    for (int chosen : {2, 4, 4, 0}) {
        SCOPED_TRACE(chosen);
        click(QStringLiteral("imgGun%1").arg(chosen));
        for (int index = 0; index < 6; ++index)
            EXPECT_EQ(control<ImageControl>(QStringLiteral("imgGun%1").arg(index))->borderStyle(),
                      index == chosen ? 1 : 0);
    }
    // The description shown is that of the last weapon clicked, imgGun0.
    EXPECT_TRUE(info->toPlainText().startsWith(
        QStringLiteral("Средний пистолет (хотя многим нравится)\n")));
    EXPECT_TRUE(info->isReadOnly());
}

TEST_F(FightWindowTest, ABorderedWeaponShowsAGreenFrameAndAnUnborderedOneNone) {
    click(QStringLiteral("imgGun1"));
    const QImage chosen = control(QStringLiteral("imgGun1"))->grab().toImage();
    const QImage other = control(QStringLiteral("imgGun2"))->grab().toImage();
    // The frame is checked at the top-left corner and halfway down the right edge; the unchosen
    // weapon has no green corner.
    EXPECT_EQ(chosen.pixel(0, 0), gameGreen);
    EXPECT_EQ(chosen.pixel(chosen.width() - 1, chosen.height() / 2), gameGreen);
    EXPECT_NE(other.pixel(0, 0), gameGreen);
}

TEST_F(FightWindowTest, StartShowsTheHealthAndSetsTheOpponentWalkingOnTheWindowsTimer) {
    click(QStringLiteral("imgGun3"));
    click(QStringLiteral("lblStart"));
    EXPECT_TRUE(control(QStringLiteral("lblHealth"))->isVisible());
    EXPECT_EQ(state().tmrAlien, 20);
    const int16 x = state().alienX;
    EXPECT_TRUE(QTest::qWaitFor([&] { return state().alienX < x; }, 2000));
    // The health figure shows 150 once the opponent has begun to walk.
    EXPECT_EQ(control<QLabel>(QStringLiteral("lblHealth"))->text(), QStringLiteral("150"));
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The bool adds 0 or 1, and returning false leaves the paint for the widget to handle.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The health label moves with the opponent and is painted at each step, but its text layout has to
// be computed only when the value changes.
TEST_F(FightWindowTest, TheHealthFigureFollowingTheOpponentIsLaidOutOncePerValue) {
    auto* health = control<LabelControl>(QStringLiteral("lblHealth"));
    PaintCounter counter;
    health->installEventFilter(&counter);
    click(QStringLiteral("imgGun3"));
    click(QStringLiteral("lblStart"));
    const int16 x = state().alienX;
    // Both conditions together make sure the label has moved several times before its text
    // paintings are counted.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state().alienX <= x - 10 && counter.paints >= 5; }, 5000));
    EXPECT_EQ(health->text(), QStringLiteral("150"));
    // Painted at every step it moved, its text drawn once: one value so far.
    EXPECT_EQ(health->textPaintings(), 1) << counter.paints << " paints";
}

// The cases mark the limits: a cross hair for x from 1 to 63 and y from 1 to 79, so (0, 10), (10,
// 0), (64, 10) and (10, 80) on or past an edge give the arrow.
TEST_F(FightWindowTest, ThePointerIsACrossHairOnlyStrictlyInsideTheOpponent) {
    // Before the first start the opponent's 64 x 80 rectangle is at the arena's corner.
    struct {
        QPoint at;
        Qt::CursorShape shape;
    } const cases[] = {
        {{1, 1}, Qt::CrossCursor},     {{0, 10}, Qt::ArrowCursor},  {{10, 0}, Qt::ArrowCursor},
        {{63, 79}, Qt::CrossCursor},   {{64, 10}, Qt::ArrowCursor}, {{10, 80}, Qt::ArrowCursor},
        {{300, 200}, Qt::ArrowCursor},
    };
    QWidget* arena = control(QStringLiteral("PicArena"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x()) + "," + std::to_string(c.at.y()));
        moveMouseOnArena(c.at);
        EXPECT_EQ(arena->cursor().shape(), c.shape);
    }
}

TEST_F(FightWindowTest, TheArenaShowsTheFightsPictureAfterMovesAndShots) {
    click(QStringLiteral("imgGun5"));
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Space})
        press(key);
    // processEvents lets the repaints queued by the keys run before the arena is grabbed.
    QApplication::processEvents();
    const QImage shown =
        control(QStringLiteral("PicArena"))->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& surface = window->fight().arena().image();
    ASSERT_EQ(shown.size(), surface.size());
    EXPECT_TRUE(shown == surface.convertToFormat(QImage::Format_RGB32));
}

TEST_F(FightWindowTest, AnOverflowInATimerTickEndsTheGameWithTheFatalReport) {
    click(QStringLiteral("imgGun0"));
    click(QStringLiteral("lblStart"));
    // The health label rides at the opponent's right edge, which now lies past 32767.
    window->fight().state().alienX = 32767;
    // The fixture's hook records the fatal exit instead of ending the test program, so the test
    // can carry on past it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !fatalExits.empty(); }, 2000));
    EXPECT_EQ(fatalExits.front(), 1);

    // The game is over: no timer ticks on behind the report and no handler runs again, so the
    // report stays the only one and the fight stays as the error left it.
    const FightState frozen = state();
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    click(QStringLiteral("lblStart"));
    // 300 ms gives the 20 and 100 ms timers several chances to tick if they were still running.
    QTest::qWait(300);
    EXPECT_EQ(fatalExits, std::vector<int>{1});
    EXPECT_EQ(state().alienX, frozen.alienX);
    EXPECT_EQ(state().myY, frozen.myY);
    EXPECT_EQ(state().tmrMy, frozen.tmrMy);
}

TEST_F(FightWindowTest, TheClosePictureEndsTheGame) {
    click(QStringLiteral("imgClose"));
    // Closing records exit status 0 through the quit hook and unloads the fight window.
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_FALSE(forms.isFightLoaded());
}

// The load takes a PNG sheet's reading as soon as it can no longer fail and holds its last steps
// so as not to slow the window's first picture: that picture lets them go, with no handler
// asking for the sheet, and the sheet is then finished.
class FightWindowSheet : public GameTest {};

TEST_F(FightWindowSheet, TheWindowsFirstPictureLetsTheSheetBeFinished) {
    // A 1024 x 4096 sheet of 64 x 80 cells, each with its own colour (red x / 4, green y / 16), so
    // a cell in the wrong place would change the image.
    QImage sheet(1024, 4096, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    for (int y = 0; y < sheet.height(); y += 80)
        for (int x = 0; x < sheet.width(); x += 64)
            painter.fillRect(x + 8, y + 8, 40, 60, QColor(x / 4, y / 16, 200));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(sheet.save(&buffer, "PNG"));
    folder.write(QStringLiteral("alien.png"), png);
    folder.write(QStringLiteral("alien1.txt"),
                 "Width    =64\r\nHeight   =80\r\nSpeed    =20\r\nFrames   =4\r\n"
                 "Health   =150\r\nPicture  =alien.png\r\n");
    forms.game().opponentFile = QStringLiteral("alien1.txt");
    FightWindow& window = forms.frmFight();
    // The sheet is already held right after loading, before the window has drawn anything.
    EXPECT_TRUE(window.fight().isSheetHeld());
    window.showModeless();
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.fight().isSheetHeld(); }, 10000));
    QThreadPool& pool = *QThreadPool::globalInstance();
    // Finishing the sheet can run on the global thread pool, so the comparison waits for the pool
    // to be idle.
    EXPECT_TRUE(QTest::qWaitFor([&pool] { return pool.activeThreadCount() == 0; }, 60000));
    EXPECT_EQ(window.fight().alienSheet().image(), sheet);
}

} // namespace
} // namespace dustmire::testing
