// Dragging the borderless windows by their title labels and surfaces, with any mouse button.
#include "game_fixture.h"

#include "windows/drag.h"
#include "windows/fight_window.h"
#include "windows/message_window.h"
#include "windows/selection_window.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

namespace dustmire::testing {
namespace {

// Builds one mouse event and delivers it with sendEvent, so the handler has run before this
// returns. `button` is the button that changed and `held` the buttons down after the event: a
// press has both equal to the button, a move has NoButton with the button held, and a release has
// nothing held.
void send(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
          Qt::MouseButtons held) {
    // The global point is computed from where the target stands at the moment of sending, so after
    // the window has moved it agrees with the window's new place.
    const QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Presses `button` at `from` on the surface, moves the pointer by `by`, releases.
void dragBy(QWidget* surface, QPoint from, QPoint by, Qt::MouseButton button) {
    // The press does not move the window, so the start read right after it is still the pointer's
    // place at the press.
    send(surface, QEvent::MouseButtonPress, from, button, button);
    // The window moves under the pointer, so each position is taken in the surface's new place.
    const QPoint globalStart = surface->mapToGlobal(from);
    // For example, with the surface at global (100, 50), from = (20, 10) and by = (37, -21),
    // globalStart is (120, 60) and the target is (157, 39); the first move goes to about half that
    // way.
    const QPoint target = globalStart + by;
    // Each move is mapped back from global just before sending, since the earlier move may already
    // have carried the surface; a stale local point would misplace the pointer by the distance
    // moved so far.
    send(surface, QEvent::MouseMove, surface->mapFromGlobal(globalStart + by / 2), Qt::NoButton,
         button);
    send(surface, QEvent::MouseMove, surface->mapFromGlobal(target), Qt::NoButton, button);
    // The release comes at the target, so a drag that stops on release leaves the window where the
    // last move put it.
    send(surface, QEvent::MouseButtonRelease, surface->mapFromGlobal(target), button, Qt::NoButton);
}

// Each test gets fresh windows from GameTest; surface() picks one by its form name and shows it so
// it has a real place on screen.
class DragTest : public GameTest {
protected:
    // The system-move override is installed through a static call, so it outlives the fixture
    // unless it is cleared here; otherwise it would reach the tests that run after it.
    ~DragTest() override { WindowDrag::setSystemMoveForTests(nullptr); }

    // Any window name other than the first two falls through to the message window. A null control
    // returns the window itself, and a name that is not found returns null, which the callers
    // assert against.
    QWidget* surface(const char* window, const char* control) {
        QWidget* form = nullptr;
        if (qstrcmp(window, "frmSetMonstr") == 0)
            form = &forms.frmSetMonstr();
        else if (qstrcmp(window, "frmFight") == 0)
            form = &fightWindow();
        else
            form = &messageWindow();
        form->show();
        return control == nullptr ? form : form->findChild<QWidget*>(QString::fromLatin1(control));
    }

    FightWindow& fightWindow() {
        // The opponent file is set before frmFight() because the fight window loads against it.
        forms.game().opponentFile = QStringLiteral("alien1.txt");
        return forms.frmFight();
    }

    MessageWindow& messageWindow() {
        // Text and a button caption are set before showMessage() so the window has something to
        // show.
        forms.game().msgText = QStringLiteral("text");
        forms.game().msgButton = QStringLiteral("OK");
        forms.showMessage();
        return forms.frmMessage();
    }
};

// A case pairs a point on the surface, in its own coordinates, with the mouse button that drags
// it.
struct DragCase {
    const char* window;
    const char* control; // nullptr: the window's own surface
    QPoint at;
    Qt::MouseButton button;
};

TEST_F(DragTest, AnyButtonOnATitleOrTheMessageSurfaceMovesTheWholeWindow) {
    // Under the offscreen platform there is no window-system move: the window follows the pointer.
    const DragCase cases[] = {
        {"frmSetMonstr", "Label1", {20, 10}, Qt::LeftButton},
        {"frmSetMonstr", "Label1", {20, 10}, Qt::RightButton},
        {"frmFight", "Label2", {100, 10}, Qt::RightButton},
        {"frmFight", "Label2", {100, 10}, Qt::MiddleButton},
        {"frmMessage", nullptr, {3, 3}, Qt::RightButton},
        {"frmMessage", "Label1", {50, 100}, Qt::LeftButton},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + (c.control ? c.control : "surface") + " " +
                     std::to_string(c.button));
        QWidget* on = surface(c.window, c.control);
        ASSERT_NE(on, nullptr);
        // window() is the top-level form, so a drag that starts on a title label has to move the
        // whole form, not only the label.
        const QPoint before = on->window()->pos();
        // The offset changes both axes, one of them negatively, so a drag that moved only one axis
        // or lost the sign would fail.
        dragBy(on, c.at, {37, -21}, c.button);
        EXPECT_EQ(on->window()->pos(), before + QPoint(37, -21));
    }
}

TEST_F(DragTest, TheMessageButtonAndTheListDoNotDrag) {
    // Label2 is the message window's button, so a press on it must not start a drag.
    QWidget* button = surface("frmMessage", "Label2");
    const QPoint messageAt = button->window()->pos();
    dragBy(button, {5, 5}, {30, 30}, Qt::LeftButton);
    EXPECT_EQ(button->window()->pos(), messageAt);

    // The viewport, not the list widget itself, receives a list's mouse events, so the drag is
    // sent there.
    QWidget* list = forms.frmSetMonstr().lstMonstr()->viewport();
    forms.frmSetMonstr().show();
    const QPoint selectionAt = list->window()->pos();
    dragBy(list, {300, 170}, {30, 30}, Qt::RightButton);
    EXPECT_EQ(list->window()->pos(), selectionAt);
}

// Global, so the override lambda needs no capture and can be checked after the drag.
QWidget* g_systemMoved = nullptr;

TEST_F(DragTest, TheWindowSystemsOwnMoveIsUsedWhereItIsOffered) {
    // Returning true reports that the window system has taken over the move, so the game must not
    // move the window itself.
    WindowDrag::setSystemMoveForTests([](QWidget* window) {
        g_systemMoved = window;
        return true;
    });
    QWidget* title = surface("frmFight", "Label2");
    const QPoint before = title->window()->pos();
    dragBy(title, {100, 10}, {40, 40}, Qt::RightButton);
    EXPECT_EQ(g_systemMoved, title->window());
    EXPECT_EQ(title->window()->pos(), before) << "the window system moves it, not the game";
}

} // namespace
} // namespace dustmire::testing
