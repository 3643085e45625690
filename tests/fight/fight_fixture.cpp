// The synthetic pictures and the fight fixture.
#include "fight_fixture.h"

#include <cstring>

namespace dustmire::test {

QRgb opponentCell(int column, int row) {
    // Each cell gets its own colour: column 1, row 0 gives (60, 220, 130). Green falls by 30 per
    // row.
    return qRgb(40 + column * 20, 220 - row * 30, 90 + (column + row) % 2 * 40);
}

QRgb playerCell(int column, int row) {
    // Red stays at 210; column 1, row 2 gives (210, 60, 130).
    return qRgb(210, 20 + column * 40, 30 + row * 50);
}

namespace {

QImage makeSheet(int cellWidth, int cellHeight, int columns, int rows, QRgb (*colour)(int, int)) {
    QImage sheet(cellWidth * columns, cellHeight * rows, QImage::Format_RGB32);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            for (int y = 0; y < cellHeight; ++y)
                for (int x = 0; x < cellWidth; ++x)
                    sheet.setPixel(c * cellWidth + x, r * cellHeight + y, colour(c, r));
            // Set after the fill, so this one black pixel per cell survives.
            sheet.setPixel(c * cellWidth, r * cellHeight, qRgb(0, 0, 0));
        }
    }
    return sheet;
}

} // namespace

QImage makeOpponentSheet(int cellWidth, int cellHeight, int columns, int rows) {
    return makeSheet(cellWidth, cellHeight, columns, rows, opponentCell);
}

QImage makePlayerSheet() {
    // Five frames across and four rows of 50 × 61 cells, 250 × 244 in all.
    return makeSheet(50, 61, 5, 4, playerCell);
}

QImage makeArenaPicture() {
    QImage arena(640, 284, QImage::Format_RGB32);
    for (int y = 0; y < arena.height(); ++y)
        for (int x = 0; x < arena.width(); ++x)
            arena.setPixel(x, y, qRgb(x % 251, 1 + y % 200, (x * 7 + y * 13) % 256));
    return arena;
}

OpponentData FightFixture::defaultOpponent() {
    OpponentData opponent;
    opponent.width = 16;
    opponent.height = 80;
    opponent.speed = 60;
    opponent.frames = 4;
    opponent.health = 150;
    opponent.picturePath = QStringLiteral("monsters\\test.bmp");
    return opponent;
}

FightFixture::FightFixture()
    : fight(game, random, sound, messages, FightPictures{makeArenaPicture(), makePlayerSheet()}) {
    setUpWith(defaultOpponent());
}

void FightFixture::setUpWith(const OpponentData& opponent, int sheetRows) {
    // The sheet has exactly frames columns and sheetRows rows of the opponent's cell size.
    fight.setUp(opponent, Surface(makeOpponentSheet(opponent.width, opponent.height,
                                                    opponent.frames, sheetRows)));
}

void FightFixture::armAndStart(int16 weapon) {
    fight.imgGun_Click(weapon);
    fight.lblStart_Click();
}

void FightFixture::press(int16 key, int times) {
    for (int i = 0; i < times; ++i)
        fight.Form_KeyDown(key, 0);
}

QRect FightFixture::alienPatch() const {
    const FightState& s = fight.state();
    // The patch reaches 25 pixels beyond the opponent's own width and height.
    return {s.alienX, s.alienY, game.alienW + 25, game.alienH + 25};
}

QRect FightFixture::myPatch() const {
    const FightState& s = fight.state();
    return {s.myX, s.myY, 75, 86};
}

bool FightFixture::arenaEqualsBackgroundOutside(const QRect& a, const QRect& b) const {
    const QImage& arena = fight.arena().image();
    const QImage& background = fight.arenaBackground().image();
    for (int y = 0; y < arena.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(arena.constScanLine(y));
        const auto* expected = reinterpret_cast<const QRgb*>(background.constScanLine(y));
        // Whole rows that match are skipped with one memcmp of four bytes per RGB32 pixel; only
        // differing rows are searched pixel by pixel.
        if (std::memcmp(row, expected, static_cast<size_t>(arena.width()) * 4) == 0)
            continue;
        for (int x = 0; x < arena.width(); ++x) {
            // An empty QRect contains no point, so passing QRect() leaves only the other rectangle
            // allowed to differ.
            if (row[x] != expected[x] && !a.contains(x, y) && !b.contains(x, y))
                return false;
        }
    }
    return true;
}

} // namespace dustmire::test
