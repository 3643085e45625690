// The fight: its state, its seven surfaces and every handler of the fight window, no widgets.
#pragma once

#include "fight/fight_state.h"
#include "fight/opponent_reading.h"
#include "game/game_state.h"
#include "game/ports.h"
#include "packfiles/opponent_file.h"
#include "pixels/sprite_runs.h"
#include "pixels/surface.h"
#include "runtime/run_time_error.h"

#include <QImage>
#include <QRect>

#include <array>
#include <future>
#include <initializer_list>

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
    static constexpr QRgb arenaColour = 0xff008080; // teal around the background picture

    // The player figure: sheet cells and the patch saved under it.
    static constexpr int myCellWidth = 50;
    static constexpr int myCellHeight = 61;
    static constexpr int myPatchWidth = 75;
    static constexpr int myPatchHeight = 86;
    // How much wider and taller than a frame the patch saved under the opponent is.
    static constexpr int alienPatchMargin = 25;
    // Where the opponent stands when the fight starts.
    static constexpr int alienStartX = 650;
    static constexpr int alienStartY = 110;
    // How far to the right one hit pushes the opponent, over the whole knock-back.
    static constexpr int alienKnockBack = 10;
    // The longest side a work surface is given: the opponent never stands so far off the arena
    // that stored pixels beyond it could come back onto the arena.
    static constexpr int maxWorkSide = 4096;

    Fight(GameState& game, Random& random, Sound& sound, Messages& messages,
          const FightPictures& pictures);
    Fight(const Fight&) = delete;
    Fight& operator=(const Fight&) = delete;

    // Gives Form_Load a reading of the opponent already under way, which it takes when it is of
    // the file `opponentFile` names by then. Optional: without one, Form_Load reads itself.
    void startReading(OpponentReading reading);

    // Handlers, named as the game names them. Each may throw RunTimeError.
    void Form_Load();
    // Once the window has shown its first picture: a sheet that Form_Load left in the making is
    // finished on the reading's threads from now on (until then it waits, so as not to slow that
    // picture, unless the opponent's first frame needs it sooner).
    void letSheetFinish() { m_sheetHold.letGo(); }
    bool isSheetHeld() const { return m_sheetHold.isHeld(); }
    // The sound every shot plays, as the data name files.
    static const QString& shotSound();
    void lblStart_Click();
    void PicArena_MouseMove(float x, float y);
    void tmrAlien_Timer();
    void tmrMy_Timer();
    void tmrPopadan_Timer();
    void Form_KeyDown(int16 keyCode, int16 shift);
    void imgGun_Click(int16 index);
    void AppendLog(const QString& line);

    // The part of Form_Load after the opponent's file and sheet are read: stores the opponent,
    // sizes the work surfaces, seeds the generator, sets the fight variables and draws the
    // player. Form_Load calls it; tests call it with an opponent made in memory.
    void setUp(const OpponentData& opponent, const Surface& sheet);
    // The same with the runs of the sheet's cells already found.
    void setUp(const OpponentData& opponent, const Surface& sheet, SheetRuns runs);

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
    // The opponent's sheet, once it is made (a reading that can no longer fail may still be making
    // it after the load).
    const Surface& alienSheet() {
        awaitSheet();
        return m_picAlien;
    }
    const Surface& alienFrameSurface() const { return m_picAlienMask; } // the frame drawn next
    const Surface& myFrameSurface() const { return m_picMyMask; }       // the frame drawn next
    const Surface& mySheet() const { return m_picMy; }
    // Where the player's frame stands on the arena since it was last drawn (until its patch is
    // put back), and which cell of the sheet it is, for a display that shows it finer.
    struct ShownFrame {
        bool shown = false;
        int x = 0;
        int y = 0;
        int column = 0;
        int row = 0;
    };
    const ShownFrame& myShownFrame() const { return m_myShown; }

    // The arena rectangles changed since the last call, for the window to repaint; at most
    // maxDirty, merged when more. Returns the count; fills `out`.
    static constexpr int maxDirty = 4;
    int takeDirtyRects(std::array<QRect, maxDirty>& out);

    // The opponent's values a checked step of the fight works with; an overflow names them.
    enum class OpponentValue { Width, Height, Frames, Health };

private:
    // Runs a handler's body; an overflow in it is named by the handler (`what`, as a modder
    // would call it) and the opponent's data file, e.g. "opponent's walk; rat.txt: Width 32767".
    template <class Body> void inHandler(const char* what, Body body) {
        try {
            body();
        } catch (RunTimeError& error) {
            nameOverflow(error, what);
            throw;
        }
    }
    // Runs one checked step; an overflow in it names the opponent's values it works with.
    template <class Step>
    int16 withValues(std::initializer_list<OpponentValue> values, Step step) const {
        try {
            return step();
        } catch (RunTimeError& error) {
            nameValues(error, values);
            throw;
        }
    }
    void nameOverflow(RunTimeError& error, const char* what) const;
    void nameValues(RunTimeError& error, std::initializer_list<OpponentValue> values) const;

    // The bodies of the handlers above.
    void load();
    // The load's part that needs only the sheet's size.
    void setUp(const OpponentData& opponent, QSize sheetSize);
    // Takes the sheet and its runs when the load left them in the making; they are needed from
    // the opponent's first frame on.
    void awaitSheet();
    void start();
    void aim(float x, float y);
    void walkTick();
    // The walk timer's interval from Speed, as the start and the end of a knock-back set it.
    int16 walkInterval() const;
    void animateMyTick();
    void knockBackTick();
    void pressKey(int16 keyCode);
    void chooseWeapon(int16 index);

    void markDirty(int x, int y, int width, int height);
    void move(int16 keyCode);
    void shoot();
    void redrawMy();
    void appendHitLine(int16 damage);
    void cutLogIfLong();
    int16 alienRowRead() const;

    GameState& m_game;
    Random& m_random;
    Sound& m_sound;
    Messages& m_messages;

    FightState m_state;
    FightControls m_controls;
    bool m_alienOnArena = false; // the opponent has been drawn since the last start

    Surface m_background;
    Surface m_picArena;
    Surface m_picBack;
    Surface m_picMyBack;
    Surface m_picAlien;
    Surface m_picAlienMask;
    Surface m_picMy;
    Surface m_picMyMask;

    // The runs of opaque pixels of every cell of the two sheets, found when each is loaded, and
    // those of the frame each frame surface holds (null: drawn by the masked copy).
    SheetRuns m_alienRuns;
    SheetRuns m_myRuns;
    const CellRuns* m_alienFrameRuns = nullptr;
    const CellRuns* m_myFrameRuns = nullptr;
    ShownFrame m_myLoaded; // the cell the frame surface holds
    ShownFrame m_myShown;

    OpponentReading m_reading;               // given by startReading, taken by Form_Load
    std::future<ReadOpponent> m_sheetToCome; // the sheet and runs the load left in the making
    SheetHold m_sheetHold;                   // their making waits until this is let go

    std::array<QRect, maxDirty> m_dirty{};
    int m_dirtyCount = 0;
};

} // namespace dustmire
