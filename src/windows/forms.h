// Single-instance windows: loaded on first reference, unloaded on request; the ends of the program.
#pragma once

#include "windows/window_host.h"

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
class Forms final : public WindowHost {
public:
    using QuitHook = std::function<void(int status)>;

    // Longest time the end of the game waits for its sound, by default.
    static constexpr int endSoundLimitMs = 5000;
    // Time the end of the game allows beyond the length of its sound, for its last samples to
    // reach the speakers; the game exits within about 250 ms of the sound's length.
    static constexpr int endSoundSlackMs = 120;

    Forms(SoundOutput& sound, Random& random);
    ~Forms() override;
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    SoundOutput& sound() override { return m_sound; }
    Random& random() override { return m_random; }

    // The windows, each loaded on first reference. A load handler may throw RunTimeError.
    SelectionWindow& frmSetMonstr();
    FightWindow& frmFight();
    MessageWindow& frmMessage();

    bool isSelectionLoaded() const { return !m_selection.isNull(); }
    bool isFightLoaded() const { return !m_fight.isNull(); }
    bool isMessageLoaded() const { return !m_message.isNull(); }

    void showFight(const QString& title) override;
    void unloadSelection() override;
    void readAhead(const QString& opponentFile) override;
    OpponentReading takeReadAhead() override;
    void unloadMessage() override;
    bool isLoadedMessage(const QWidget* window) const override;
    void closedBySystem(const QWidget* window) override;

    // Shows the message window modeless: a fresh one reads msgText; one already open only comes
    // to the front and keeps its text.
    void showMessage() override;

    // The close pictures: the game ends at once, with status 0.
    void endNow() override;
    // The "End" button: every window closes at once, the sound plays to its end (at most its
    // length and endSoundSlackMs, at most endSoundLimitMs), then the game ends with status 0; at
    // once when the sound is silent.
    void endAfterSound(const QString& fileName) override;
    bool isEnding() const override { return m_ending; }

    // How the game ends; by default the event loop is left with the status. Tests replace it.
    void setQuitHook(QuitHook hook) { m_quit = std::move(hook); }
    void setEndSoundLimit(int milliseconds) { m_endSoundLimit = milliseconds; }

private:
    void unloadAll();
    // The game ends, with status 0, when its last loaded window has been unloaded.
    void endWhenNoWindowIsLoaded();
    void waitForEndSound();

    SoundOutput& m_sound;
    Random& m_random;
    QuitHook m_quit;

    QPointer<SelectionWindow> m_selection;
    QPointer<FightWindow> m_fight;
    QPointer<MessageWindow> m_message;

    bool m_ending = false;
    int m_endSoundLimit = endSoundLimitMs;
    qint64 m_endWaitMs = endSoundLimitMs;
    QTimer m_endPoll;
    QElapsedTimer m_endClock;
    OpponentReading m_readAhead;
};

} // namespace dustmire
