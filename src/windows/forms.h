// Single-instance windows: loaded on first reference, unloaded on request; the ends of the program.
#pragma once

#include "fight/ports.h"
#include "shell/game_state.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

namespace dustmire {

class FightWindow;
class MessageWindow;
class SelectionWindow;
class SoundOutput;

// The three windows of the game and the variables they share. Referring to a window that is
// not loaded creates it and runs its load handler once; unloading discards it (safely, also
// from inside one of its own handlers), and a later reference loads a fresh one. Every window
// is shown modeless.
class Forms final : public Messages {
public:
    using QuitHook = std::function<void(int status)>;

    // Longest time the end of the game waits for its sound, by default.
    static constexpr int endSoundLimitMs = 5000;

    Forms(SoundOutput& sound, Random& random);
    ~Forms() override;
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    GameState& game() { return m_game; }
    SoundOutput& sound() { return m_sound; }
    Random& random() { return m_random; }

    // The windows, each loaded on first reference. A load handler may throw RunTimeError.
    SelectionWindow& frmSetMonstr();
    FightWindow& frmFight();
    MessageWindow& frmMessage();

    bool isSelectionLoaded() const { return !m_selection.isNull(); }
    bool isFightLoaded() const { return !m_fight.isNull(); }
    bool isMessageLoaded() const { return !m_message.isNull(); }

    void unloadSelection();
    void unloadMessage();

    // Shows the message window modeless: a fresh one reads msgText; one already open only comes
    // to the front and keeps its text.
    void showMessage() override;

    // The close pictures: the game ends at once, with status 0.
    void endNow();
    // The "End" button: every window closes at once, the sound plays to its end (at most
    // endSoundLimitMs), then the game ends with status 0.
    void endAfterSound(const QString& fileName);
    bool isEnding() const { return m_ending; }

    // How the game ends; by default the event loop is left with the status. Tests replace it.
    void setQuitHook(QuitHook hook) { m_quit = std::move(hook); }
    void setEndSoundLimit(int milliseconds) { m_endSoundLimit = milliseconds; }

private:
    void unloadAll();
    void waitForEndSound();

    GameState m_game;
    SoundOutput& m_sound;
    Random& m_random;
    QuitHook m_quit;

    QPointer<SelectionWindow> m_selection;
    QPointer<FightWindow> m_fight;
    QPointer<MessageWindow> m_message;

    bool m_ending = false;
    int m_endSoundLimit = endSoundLimitMs;
    QTimer m_endPoll;
    QElapsedTimer m_endClock;
};

} // namespace dustmire
