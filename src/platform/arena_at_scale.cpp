// The arena shown at a screen's scale.
#include "platform/arena_at_scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace dustmire {

namespace {

constexpr QRgb clear = 0xff000000; // black, the sprites' transparent colour

bool isClear(QRgb pixel) {
    return (pixel & 0x00ffffff) == 0;
}

} // namespace

void composeArenaAtScale(QImage& display, QRect area, qreal ratio, const QImage& arena,
                         const QImage& plain, const QImage& plainAtScale,
                         const FigureAtScale* figure) {
    constexpr int mostColumns = 8192; // of the screen's pixels, and of the arena's
    area &= arena.rect() & plain.rect() & QRect(0, 0, mostColumns, arena.height());
    if (area.isEmpty())
        return;
    // The screen's pixels that show the area.
    const int left = std::max(0, int(std::floor(area.left() * ratio)));
    const int top = std::max(0, int(std::floor(area.top() * ratio)));
    const int right = std::min(display.width(), int(std::ceil((area.right() + 1) * ratio)));
    const int bottom = std::min(display.height(), int(std::ceil((area.bottom() + 1) * ratio)));
    const auto gameOf = [ratio](int screen, int limit) {
        return std::min(int((screen + 0.5) / ratio), limit - 1);
    };
    // The game column of each of the screen's columns, worked out once for all rows, and
    // whether each game pixel of the row is plain ground, once per game row.
    std::array<int, mostColumns> columnOf;
    std::array<bool, mostColumns> groundAt;
    // Where the run of plain ground starting at each game column ends, once per game row.
    std::array<int, mostColumns> groundEnd;
    const int columns = std::min(right - left, mostColumns);
    const int gameWidth = std::min({arena.width(), plain.width(), mostColumns});
    const int gameHeight = std::min(arena.height(), plain.height());
    for (int i = 0; i < columns; ++i)
        columnOf[std::size_t(i)] = gameOf(left + i, gameWidth);
    const int end = left + columns;
    if (columns <= 0)
        return;
    const int firstColumn = columnOf[0];
    const int lastColumn = columnOf[std::size_t(columns - 1)];
    // The first of the screen's columns each game column takes (the next one's is where it
    // ends): a run of game columns is a run of the screen's.
    std::array<int, mostColumns + 1> startOf;
    for (int gx = firstColumn, x = left; gx <= lastColumn + 1; ++gx) {
        while (x < end && columnOf[std::size_t(x - left)] < gx)
            ++x;
        startOf[std::size_t(gx)] = x;
    }

    QRect figureOnScreen;
    QPoint figureOrigin;
    if (figure != nullptr) {
        figureOrigin = QPoint(int(std::floor(figure->at.x() * ratio)),
                              int(std::floor(figure->at.y() * ratio)));
        figureOnScreen = QRect(figureOrigin, figure->cellAtScale.size()) &
                         QRect(left, top, columns, bottom - top);
    }
    int groundRow = -1;
    for (int y = top; y < bottom; ++y) {
        const int gy = gameOf(y, gameHeight);
        const QRgb* arenaRow = reinterpret_cast<const QRgb*>(arena.constScanLine(gy));
        const QRgb* plainRow = reinterpret_cast<const QRgb*>(plain.constScanLine(gy));
        if (gy != groundRow) {
            groundRow = gy;
            // The game columns the screen's columns take, which at the area's edges may be
            // the neighbours of its own.
            for (int gx = firstColumn; gx <= lastColumn; ++gx)
                groundAt[std::size_t(gx)] = arenaRow[gx] == plainRow[gx];
            for (int gx = lastColumn, after = lastColumn + 1; gx >= firstColumn; --gx) {
                if (!groundAt[std::size_t(gx)])
                    after = gx;
                groundEnd[std::size_t(gx)] = after;
            }
        }
        const QRgb* sharpRow = y < plainAtScale.height()
                                   ? reinterpret_cast<const QRgb*>(plainAtScale.constScanLine(y))
                                   : nullptr;
        const int sharpEnd = sharpRow ? std::min(end, plainAtScale.width()) : left;
        QRgb* out = reinterpret_cast<QRgb*>(display.scanLine(y));
        // Runs of plain ground are copied from the ground painted for the scale; every other
        // pixel is its game pixel.
        for (int gx = firstColumn; gx <= lastColumn;) {
            const int from = startOf[std::size_t(gx)];
            if (groundAt[std::size_t(gx)]) {
                const int after = groundEnd[std::size_t(gx)];
                const int to = startOf[std::size_t(after)];
                const int sharpTo = std::clamp(sharpEnd, from, to);
                if (sharpTo > from)
                    std::memcpy(out + from, sharpRow + from,
                                std::size_t(sharpTo - from) * sizeof(QRgb));
                for (int x = sharpTo; x < to; ++x)
                    out[x] = arenaRow[columnOf[std::size_t(x - left)]] | clear;
                gx = after;
            } else {
                const QRgb shown = arenaRow[gx] | clear;
                const int to = startOf[std::size_t(gx + 1)];
                for (int x = from; x < to; ++x)
                    out[x] = shown;
                ++gx;
            }
        }
        if (figure == nullptr || y < figureOnScreen.top() || y > figureOnScreen.bottom())
            continue;
        // Over the figure's place: its pixel where the game shows the frame's own pixel (or
        // plain ground the frame leaves clear), painted for the scale.
        const int fy = gy - figure->at.y();
        const QRgb* paintedRow = reinterpret_cast<const QRgb*>(figure->sheetAtScale->constScanLine(
                                     figure->cellAtScale.y() + y - figureOrigin.y())) +
                                 figure->cellAtScale.x() - figureOrigin.x();
        const bool inCellRows = fy >= 0 && fy < figure->cell.height();
        const QRgb* ownRow = inCellRows ? reinterpret_cast<const QRgb*>(
                                              figure->sheet->constScanLine(figure->cell.y() + fy)) +
                                              figure->cell.x()
                                        : nullptr;
        for (int x = figureOnScreen.left(); x <= figureOnScreen.right(); ++x) {
            const int gx = columnOf[std::size_t(x - left)];
            const int fx = gx - figure->at.x();
            const QRgb own =
                ownRow != nullptr && fx >= 0 && fx < figure->cell.width() ? ownRow[fx] : clear;
            const QRgb shown = arenaRow[gx];
            if (isClear(own) ? groundAt[std::size_t(gx)] : (shown | clear) == (own | clear)) {
                const QRgb painted = paintedRow[x];
                if (!isClear(painted))
                    out[x] = painted | clear;
                else if (x < sharpEnd)
                    out[x] = sharpRow[x] | clear;
                else
                    out[x] = shown | clear;
            }
        }
    }
}

} // namespace dustmire
