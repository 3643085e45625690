// Single-instance windows: loaded on first reference, unloaded on request; the ends of the program.
#include "windows/forms.h"

#include "platform/sound.h"
#include "windows/fight_window.h"
#include "windows/message_window.h"
#include "windows/selection_window.h"

#include <QApplication>

#include <algorithm>
#include <memory>

namespace dustmire {

namespace {

// Creates the window with its controls, then runs its load handler; a handler that fails
// leaves the window unloaded.
template <class Window> Window& loadOnFirstReference(QPointer<Window>& slot, Forms& forms) {
    if (slot.isNull()) {
        auto window = std::make_unique<Window>(forms);
        window->Form_Load();
        slot = window.release();
    }
    return *slot;
}

// Hides the window at once and deletes it when control is back in the event loop, so that a
// window may unload itself from inside one of its own handlers.
template <class Window> void unload(QPointer<Window>& slot) {
    if (Window* window = slot.data()) {
        slot.clear();
        window->hide();
        window->deleteLater();
    }
}

} // namespace

Forms::Forms(SoundOutput& sound, Random& random)
    : m_sound(sound), m_random(random), m_quit([](int status) { QApplication::exit(status); }) {
    m_endPoll.setInterval(20);
    QObject::connect(&m_endPoll, &QTimer::timeout, [this] { waitForEndSound(); });
}

Forms::~Forms() {
    delete m_message.data();
    delete m_fight.data();
    delete m_selection.data();
}

SelectionWindow& Forms::frmSetMonstr() {
    return loadOnFirstReference(m_selection, *this);
}
FightWindow& Forms::frmFight() {
    return loadOnFirstReference(m_fight, *this);
}
MessageWindow& Forms::frmMessage() {
    return loadOnFirstReference(m_message, *this);
}

void Forms::showFight(const QString& title) {
    FightWindow& fight = frmFight();
    fight.setTitle(title);
    fight.showModeless();
}

void Forms::readAhead(const QString& opponentFile) {
    if (m_readAhead.isFor(opponentFile) || m_readAhead.isRunning())
        return;
    m_readAhead = OpponentReading::startAhead(opponentFile);
}

OpponentReading Forms::takeReadAhead() {
    return std::move(m_readAhead);
}

void Forms::unloadSelection() {
    unload(m_selection);
    endWhenNoWindowIsLoaded();
}
void Forms::unloadMessage() {
    unload(m_message);
    endWhenNoWindowIsLoaded();
}

void Forms::closedBySystem(const QWidget* window) {
    if (m_ending || window == nullptr)
        return;
    if (window == m_selection.data())
        unload(m_selection);
    else if (window == m_fight.data())
        unload(m_fight); // its timers go with it
    else if (window == m_message.data())
        unload(m_message);
    else
        return;
    endWhenNoWindowIsLoaded();
}

void Forms::endWhenNoWindowIsLoaded() {
    if (m_ending || isSelectionLoaded() || isFightLoaded() || isMessageLoaded())
        return;
    m_ending = true;
    m_endPoll.stop();
    m_quit(0);
}

bool Forms::isLoadedMessage(const QWidget* window) const {
    return !m_message.isNull() && m_message.data() == window;
}

void Forms::showMessage() {
    if (m_ending)
        return;
    frmMessage().showModeless();
}

void Forms::unloadAll() {
    unload(m_message);
    unload(m_fight);
    unload(m_selection);
}

void Forms::endNow() {
    m_ending = true;
    m_endPoll.stop();
    unloadAll();
    m_quit(0);
}

void Forms::endAfterSound(const QString& fileName) {
    if (m_ending)
        return;
    m_ending = true;
    // The windows go now; the game itself stays until the sound has played.
    qApp->setQuitOnLastWindowClosed(false);
    unloadAll();
    m_sound.play(fileName);
    if (!m_sound.isPlaying()) {
        m_quit(0); // silence or a beep: nothing to wait for
        return;
    }
    // The sound's own length, with a little room for the last samples to reach the speakers.
    m_endWaitMs = std::min<qint64>(m_endSoundLimit, m_sound.lengthMs() + endSoundSlackMs);
    m_endClock.start();
    m_endPoll.start();
}

void Forms::waitForEndSound() {
    if (m_sound.isPlaying() && m_endClock.elapsed() < m_endWaitMs)
        return;
    m_endPoll.stop();
    m_quit(0);
}

} // namespace dustmire
