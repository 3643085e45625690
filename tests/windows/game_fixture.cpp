// The game's windows over a small opponent pack, with recording ports.
#include "game_fixture.h"

#include "runtime/fatal.h"
#include "windows/fight_window.h"

#include <QCoreApplication>
#include <QTest>

namespace dustmire::testing {

// Quits and fatal exits go into vectors, so tests can check their statuses while the test program
// keeps running.
GameTest::GameTest() {
    forms.setQuitHook([this](int status) { quits.push_back(status); });
    setFatalExit([this](int status) { fatalExits.push_back(status); });
}

GameTest::~GameTest() {
    // The fatal hook is removed before settle(), so it points at nothing while this fixture is
    // being destroyed.
    setFatalExit(nullptr);
    settle();
}

FightWindow& GameTest::openFight() {
    forms.game().opponentFile = QStringLiteral("alien1.txt");
    FightWindow& fight = forms.frmFight();
    fight.showModeless();
    return fight;
}

void GameTest::click(QWidget& window, const char* name) {
    auto* control = window.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(control, nullptr) << name;
    QTest::mouseClick(control, Qt::LeftButton);
}

void GameTest::settle() {
    // Deferred deletions are sent explicitly because the tests run with no event loop that would
    // process them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace dustmire::testing
