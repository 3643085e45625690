// The fight: set-up, the drawing steps, the start, the aim cursor and the weapon choice.
#include "fight/fight.h"

#include "fight/number_text.h"
#include "fight/opponent_reading.h"
#include "fight/weapons.h"

#include <algorithm>

namespace dustmire {

namespace {

const QString& chooseWeaponText() {
    static const QString text = QStringLiteral("Выберите оружие");
    return text;
}

// A side for a work surface that must hold `wanted` pixels: never negative, never huge.
int workSide(int wanted) {
    return std::clamp(wanted, 0, Fight::maxWorkSide);
}

} // namespace

Fight::Fight(GameState& game, Random& random, Sound& sound, Messages& messages,
             const FightPictures& pictures)
    : m_game(game), m_random(random), m_sound(sound), m_messages(messages),
      m_background(arenaWidth, arenaHeight, arenaColour),
      m_picArena(arenaWidth, arenaHeight, arenaColour), m_picMyBack(myPatchWidth, myPatchHeight),
      m_picMy(pictures.playerSheet), m_picMyMask(myCellWidth, myCellHeight),
      m_myRuns(m_picMy, myCellWidth, myCellHeight) {
    const Surface background(pictures.arena);
    copyRect(m_background, 0, 0, background.width(), background.height(), background, 0, 0);
    copyRect(m_picArena, 0, 0, background.width(), background.height(), background, 0, 0);
    // Room for the longest log (150 characters and one line) and any health figure, so that
    // writing them later needs no new memory.
    m_controls.lblMessageText.reserve(512);
    m_controls.lblHealthText.reserve(16);
}

void Fight::setUp(const OpponentData& opponent, const Surface& sheet) {
    setUp(opponent, sheet,
          SheetRuns(sheet, opponent.width, opponent.height, SheetRuns::Keep::WhenFaster,
                    sheetColumnsDrawn(opponent)));
}

void Fight::setUp(const OpponentData& opponent, const Surface& sheet, SheetRuns runs) {
    setUp(opponent, sheet.size());
    m_picAlien = sheet;
    m_alienRuns = std::move(runs);
}

void Fight::setUp(const OpponentData& opponent, QSize sheetSize) {
    m_game.alienW = opponent.width;
    m_game.alienH = opponent.height;
    m_game.alienSpeed = opponent.speed;
    m_game.alienFrames = opponent.frames;
    m_state.alienMaxHealth = opponent.health;
    m_game.alienPicPath = opponent.picturePath;
    m_picAlien = Surface();
    m_alienRuns = SheetRuns();
    m_sheetToCome = {};
    m_sheetHold.letGo();
    m_alienFrameRuns = nullptr;

    // The work surfaces are sized once here, so that no tick ever allocates. The frame surface
    // needs no more than the sheet can fill: the rest of a frame would stay black (transparent).
    const int width = opponent.width;
    const int height = opponent.height;
    m_picBack = Surface(workSide(width + alienPatchMargin), workSide(height + alienPatchMargin));
    m_picAlienMask = Surface(workSide(std::min(width, sheetSize.width())),
                             workSide(std::min(height, sheetSize.height())));
    // Hold the background under the opponent's resting place (0, 0) from the start, so that a
    // first restore (a hit before the first start) puts back the arena, not a blank block.
    copyRect(m_picBack, 0, 0, m_picBack.width(), m_picBack.height(), m_picArena, 0, 0);

    m_random.randomize();

    m_state.myFrameRow = 2;
    m_state.weaponChosen = 0;
    m_state.alienDY = 0;
    m_state.alienTurn = -1;
    m_state.myX = 30;
    m_state.myY = 105;
    m_state.alienHealth = m_state.alienMaxHealth;
    m_state.armorResist = 40;
    m_state.armorThreshold = 6;
    m_state.dmgMin = 18;
    m_state.dmgMax = 26;

    writeNumber(m_controls.lblHealthText, m_state.alienMaxHealth);

    SaveMyBack();
    LoadMyFrame();
    SaveMyBack();
    DrawMy();
}

// ---- Drawing steps -------------------------------------------------------------------------

void Fight::SaveAlienBack() {
    const int16 width =
        withValues({OpponentValue::Width}, [&] { return add16(m_game.alienW, alienPatchMargin); });
    const int16 height =
        withValues({OpponentValue::Height}, [&] { return add16(m_game.alienH, alienPatchMargin); });
    copyRect(m_picBack, 0, 0, width, height, m_picArena, m_state.alienX, m_state.alienY);
}

void Fight::RestoreAlienBack() {
    const int16 width =
        withValues({OpponentValue::Width}, [&] { return add16(m_game.alienW, alienPatchMargin); });
    const int16 height =
        withValues({OpponentValue::Height}, [&] { return add16(m_game.alienH, alienPatchMargin); });
    copyRect(m_picArena, m_state.alienX, m_state.alienY, width, height, m_picBack, 0, 0);
    markDirty(m_state.alienX, m_state.alienY, width, height);
}

int16 Fight::alienRowRead() const {
    // A wound stage beyond the sheet's last row shows that row, its most wounded picture. A row
    // the sheet holds only in part still counts, as it shows what the sheet has.
    const int height = m_game.alienH;
    if (height <= 0)
        return 0;
    const int rows = (m_picAlien.height() + height - 1) / height;
    return static_cast<int16>(std::min<int>(m_state.alienWound, std::max(rows - 1, 0)));
}

void Fight::LoadAlienFrame() {
    awaitSheet();
    const int16 sx = withValues({OpponentValue::Frames, OpponentValue::Width},
                                [&] { return mul16(m_state.alienFrame, m_game.alienW); });
    const int16 sy =
        withValues({OpponentValue::Height}, [&] { return mul16(alienRowRead(), m_game.alienH); });
    copyRect(m_picAlienMask, 0, 0, m_game.alienW, m_game.alienH, m_picAlien, sx, sy);
    // A cell that lies whole in the sheet fills the frame surface, so its runs describe it; a
    // part-cell leaves older pixels beside the copy, which only the masked copy draws right.
    // The runs draw from their own copy of the cell's pixels, taken from the sheet when it was
    // read: the sheet is never drawn on, so that copy is what the frame surface holds.
    m_alienFrameRuns = m_alienRuns.cell(m_state.alienFrame, alienRowRead());
}

void Fight::DrawAlien() {
    if (m_alienFrameRuns != nullptr)
        drawRuns(m_picArena, m_state.alienX, m_state.alienY, *m_alienFrameRuns, m_picAlienMask, 0,
                 0);
    else
        drawMasked(m_picArena, m_state.alienX, m_state.alienY, m_game.alienW, m_game.alienH,
                   m_picAlienMask, 0, 0);
    markDirty(m_state.alienX, m_state.alienY, m_game.alienW, m_game.alienH);
    m_alienOnArena = true;
}

void Fight::SaveMyBack() {
    copyRect(m_picMyBack, 0, 0, myPatchWidth, myPatchHeight, m_picArena, m_state.myX, m_state.myY);
}

void Fight::RestoreMyBack() {
    copyRect(m_picArena, m_state.myX, m_state.myY, myPatchWidth, myPatchHeight, m_picMyBack, 0, 0);
    markDirty(m_state.myX, m_state.myY, myPatchWidth, myPatchHeight);
    m_myShown.shown = false;
}

void Fight::LoadMyFrame() {
    const int16 sx = mul16(m_state.myFrameCol, myCellWidth);
    const int16 sy = mul16(m_state.myFrameRow, myCellHeight);
    copyRect(m_picMyMask, 0, 0, myCellWidth, myCellHeight, m_picMy, sx, sy);
    m_myFrameRuns = m_myRuns.cell(m_state.myFrameCol, m_state.myFrameRow);
    m_myLoaded.column = m_state.myFrameCol;
    m_myLoaded.row = m_state.myFrameRow;
}

void Fight::DrawMy() {
    if (m_myFrameRuns != nullptr)
        drawRuns(m_picArena, m_state.myX, m_state.myY, *m_myFrameRuns, m_picMyMask, 0, 0);
    else
        drawMasked(m_picArena, m_state.myX, m_state.myY, myCellWidth, myCellHeight, m_picMyMask, 0,
                   0);
    markDirty(m_state.myX, m_state.myY, myCellWidth, myCellHeight);
    m_myShown = {true, m_state.myX, m_state.myY, m_myLoaded.column, m_myLoaded.row};
}

// ---- Changed rectangles ----------------------------------------------------------------------

void Fight::markDirty(int x, int y, int width, int height) {
    const QRect changed = QRect(x, y, width, height) & QRect(0, 0, arenaWidth, arenaHeight);
    if (changed.isEmpty())
        return;
    for (int i = 0; i < m_dirtyCount; ++i) {
        if (m_dirty[i].intersects(changed)) {
            m_dirty[i] |= changed;
            return;
        }
    }
    if (m_dirtyCount < maxDirty) {
        m_dirty[m_dirtyCount++] = changed;
        return;
    }
    // Full: grow the rectangle that grows least.
    int best = 0;
    long long bestArea = -1;
    for (int i = 0; i < maxDirty; ++i) {
        const QRect merged = m_dirty[i] | changed;
        const long long area = static_cast<long long>(merged.width()) * merged.height();
        if (bestArea < 0 || area < bestArea) {
            best = i;
            bestArea = area;
        }
    }
    m_dirty[best] |= changed;
}

int Fight::takeDirtyRects(std::array<QRect, maxDirty>& out) {
    const int count = m_dirtyCount;
    for (int i = 0; i < count; ++i)
        out[i] = m_dirty[i];
    m_dirtyCount = 0;
    return count;
}

// ---- Start, aim cursor, weapon choice -----------------------------------------------------

void Fight::start() {
    if (m_state.weaponChosen != -1) {
        m_game.msgButton = QStringLiteral("OK");
        m_game.msgText = chooseWeaponText();
        m_messages.showMessage();
        return;
    }
    // Starting again: take the opponent off the arena and end a knock-back first, so that no
    // image of it stays behind and only the walk moves it.
    if (m_alienOnArena) {
        RestoreAlienBack();
        m_alienOnArena = false;
    }
    m_state.tmrPopadan = 0;
    m_state.hitTick = 0;
    m_state.alienY = alienStartY;
    m_state.alienX = alienStartX;
    m_state.tmrAlien = walkInterval();
    SaveAlienBack();
    m_controls.lblHealthVisible = true;
}

void Fight::aim(float x, float y) {
    const int16 right =
        withValues({OpponentValue::Width}, [&] { return add16(m_state.alienX, m_game.alienW); });
    const int16 bottom =
        withValues({OpponentValue::Height}, [&] { return add16(m_state.alienY, m_game.alienH); });
    const bool over = x > m_state.alienX && x < right && y > m_state.alienY && y < bottom;
    m_controls.arenaPointer = over ? 2 : 0;
}

void Fight::chooseWeapon(int16 index) {
    if (m_state.tmrAlien == 0 && index >= 0 && index < weaponCount) {
        m_controls.gunBorder.fill(0);
        m_controls.gunBorder[static_cast<size_t>(index)] = 1;
        const Weapon& weapon = weaponCatalogue()[static_cast<size_t>(index)];
        m_state.dmgMin = weapon.dmgMin;
        m_state.dmgMax = weapon.dmgMax;
        m_state.myFrameRow = weapon.poseRow;
        m_controls.txtInfoGunText = weapon.description;
    }
    m_state.weaponChosen = -1;
    RestoreMyBack();
    LoadMyFrame();
    DrawMy();
}

} // namespace dustmire
