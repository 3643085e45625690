// The game's windows over a small opponent pack, with recording ports.
#include "game_fixture.h"

#include "runtime/fatal.h"

#include <QCoreApplication>

namespace dustmire::testing {

GameTest::GameTest() {
    forms.setQuitHook([this](int status) { quits.push_back(status); });
    setFatalExit([this](int status) { fatalExits.push_back(status); });
}

GameTest::~GameTest() {
    setFatalExit(nullptr);
    settle();
}

void GameTest::settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace dustmire::testing
