// What the game's windows may ask of the window life cycle, without knowing one another.
#pragma once

#include "fight/opponent_reading.h"
#include "game/game_state.h"
#include "game/ports.h"

#include <QString>

class QWidget;

namespace dustmire {

class SoundOutput;

// The windows pass data only through the shared game state and steer one another only by
// loading, showing and unloading windows. Forms does all of that; each window reaches it through
// this interface, so that no window includes another and Forms includes them all.
class WindowHost : public Messages {
public:
    GameState& game() { return m_game; }
    virtual SoundOutput& sound() = 0;
    virtual Random& random() = 0;

    // Loads the fight window on first reference (its load handler reads the opponent's data
    // file), sets its title label and shows it modeless.
    virtual void showFight(const QString& title) = 0;
    virtual void unloadSelection() = 0;

    // Reading an opponent ahead of its choice, while the pointer rests on its row: starts one
    // unless one is under way; the fight window takes it when it is for the chosen file.
    virtual void readAhead(const QString& opponentFile) = 0;
    virtual OpponentReading takeReadAhead() = 0;

    virtual void unloadMessage() = 0;
    // True when `window` is the message window now loaded (not one already unloaded).
    virtual bool isLoadedMessage(const QWidget* window) const = 0;
    // The window system closed `window` (Alt+F4, the task bar): it is unloaded, and the game
    // ends with status 0 when no window is left loaded.
    virtual void closedBySystem(const QWidget* window) = 0;

    // The close pictures: the game ends at once, with status 0.
    virtual void endNow() = 0;
    // The "End" button: every window closes at once, the sound plays to its end, then the game
    // ends with status 0.
    virtual void endAfterSound(const QString& fileName) = 0;
    virtual bool isEnding() const = 0;

protected:
    WindowHost() = default;
    ~WindowHost() override = default;

private:
    GameState m_game;
};

} // namespace dustmire
