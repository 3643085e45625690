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
        }
        const QRgb* sharpRow = y < plainAtScale.height()
                                   ? reinterpret_cast<const QRgb*>(plainAtScale.constScanLine(y))
                                   : nullptr;
        const int sharpEnd = sharpRow ? std::min(end, plainAtScale.width()) : left;
        QRgb* out = reinterpret_cast<QRgb*>(display.scanLine(y));
        // Runs of plain ground are copied from the ground painted for the scale; every other
        // pixel is its game pixel.
        for (int x = left; x < end;) {
            const int gx = columnOf[std::size_t(x - left)];
            if (groundAt[std::size_t(gx)] && x < sharpEnd) {
                const int from = x;
                while (x < sharpEnd && groundAt[std::size_t(columnOf[std::size_t(x - left)])])
                    ++x;
                std::memcpy(out + from, sharpRow + from, std::size_t(x - from) * sizeof(QRgb));
            } else {
                out[x] = arenaRow[gx] | clear;
                ++x;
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
