// The fight: its state, its seven surfaces and every handler of the fight window, no widgets.
#pragma once

#include "fight/fight_state.h"
#include "fight/ports.h"
#include "presentation/surface.h"
#include "shell/game_state.h"

#include <QImage>
#include <QRect>

#include <array>

namespace dustmire {

// The built-in pictures the fight draws with.
struct FightPictures {
    QImage arena;       // 640 x 284 arena background
    QImage playerSheet; // 250 x 244, 5 x 4 frames of 50 x 61
};

class Fight {
public:
    static constexpr int arenaWidth = 641;
    static constexpr int arenaHeight = 285;

    Fight(GameState& game, Random& random, Sound& sound, Messages& messages,
          const FightPictures& pictures);

    // Handlers, named as the game names them. Each may throw RunTimeError.
    void Form_Load();
    void lblStart_Click();
    void PicArena_MouseMove(float x, float y);
    void tmrAlien_Timer();
    void tmrMy_Timer();
    void tmrPopadan_Timer();
    void Form_KeyDown(int16 keyCode, int16 shift);
    void imgGun_Click(int16 index);
    void AppendLog(const QString& line);

    // Drawing steps.
    void SaveAlienBack();
    void RestoreAlienBack();
    void LoadAlienFrame();
    void DrawAlien();
    void SaveMyBack();
    void RestoreMyBack();
    void LoadMyFrame();
    void DrawMy();

    const FightState& state() const { return m_state; }
    FightState& state() { return m_state; } // for tests that set up a position
    const FightControls& controls() const { return m_controls; }
    const GameState& game() const { return m_game; }

    const Surface& arena() const { return m_picArena; }
    const Surface& arenaBackground() const { return m_background; } // the arena before any figure
    const Surface& alienSheet() const { return m_picAlien; }

    // The arena rectangles changed since the last call, for the window to repaint; at most
    // maxDirty, merged when more. Returns the count; fills `out`.
    static constexpr int maxDirty = 4;
    int takeDirtyRects(std::array<QRect, maxDirty>& out);

private:
    void showArena(const QRect& changed);

    GameState& m_game;
    Random& m_random;
    Sound& m_sound;
    Messages& m_messages;

    FightState m_state;
    FightControls m_controls;

    Surface m_background;
    Surface m_picArena;
    Surface m_picBack;
    Surface m_picMyBack;
    Surface m_picAlien;
    Surface m_picAlienMask;
    Surface m_picMy;
    Surface m_picMyMask;

    std::array<QRect, maxDirty> m_dirty{};
    int m_dirtyCount = 0;
};

} // namespace dustmire
