// The arena shown at a screen's scale.
#include "platform/arena_at_scale.h"

#include <algorithm>
#include <cmath>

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
    area &= arena.rect();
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
    QRect figureOnScreen;
    QPoint figureOrigin;
    if (figure != nullptr) {
        figureOrigin = QPoint(int(std::floor(figure->at.x() * ratio)),
                              int(std::floor(figure->at.y() * ratio)));
        figureOnScreen = QRect(figureOrigin, figure->cellAtScale.size());
    }
    for (int y = top; y < bottom; ++y) {
        const int gy = gameOf(y, arena.height());
        const QRgb* arenaRow = reinterpret_cast<const QRgb*>(arena.constScanLine(gy));
        const QRgb* plainRow = reinterpret_cast<const QRgb*>(plain.constScanLine(gy));
        const QRgb* sharpRow = y < plainAtScale.height()
                                   ? reinterpret_cast<const QRgb*>(plainAtScale.constScanLine(y))
                                   : nullptr;
        const int sharpWidth = sharpRow ? plainAtScale.width() : 0;
        QRgb* out = reinterpret_cast<QRgb*>(display.scanLine(y));
        const bool figureRow =
            figure != nullptr && y >= figureOnScreen.top() && y <= figureOnScreen.bottom();
        const int fy = gy - (figure ? figure->at.y() : 0);
        for (int x = left; x < right; ++x) {
            const int gx = gameOf(x, arena.width());
            const QRgb shown = arenaRow[gx];
            const bool ground = shown == plainRow[gx];
            const QRgb groundAtScale = x < sharpWidth ? sharpRow[x] | clear : shown;
            if (figureRow && x >= figureOnScreen.left() && x <= figureOnScreen.right()) {
                // The game pixel is the figure's when it shows the frame's own pixel there.
                const int fx = gx - figure->at.x();
                const QRgb own =
                    fx >= 0 && fy >= 0 && fx < figure->cell.width() && fy < figure->cell.height()
                        ? figure->sheet->pixel(figure->cell.x() + fx, figure->cell.y() + fy)
                        : clear;
                if (isClear(own) ? ground : (shown | clear) == (own | clear)) {
                    const QRgb painted =
                        figure->sheetAtScale->pixel(figure->cellAtScale.x() + x - figureOrigin.x(),
                                                    figure->cellAtScale.y() + y - figureOrigin.y());
                    out[x] = isClear(painted) ? groundAtScale : painted | clear;
                    continue;
                }
            }
            out[x] = ground ? groundAtScale : shown | clear;
        }
    }
}

} // namespace dustmire
