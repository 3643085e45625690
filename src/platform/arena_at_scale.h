// The arena shown at a screen's scale: the game draws in its own pixels; on a finer screen the
// ground it stands on is shown as painted for that scale, the figures as pixel art, and the
// player's figure from its sheet painted for that scale.
#pragma once

#include <QImage>
#include <QRect>

namespace dustmire {

// A figure whose sheet is painted for the scale too: where its frame was last drawn, in game
// pixels, and the frame's cell in both sheets.
struct FigureAtScale {
    QPoint at;
    const QImage* sheet = nullptr; // game pixels, black transparent
    QRect cell;
    const QImage* sheetAtScale = nullptr; // the screen's pixels, black transparent
    QRect cellAtScale;
};

// Works out the pixels of `display` (the arena at the scale: ceil(arena size x ratio) pixels)
// over the game pixels `area`. Each of the screen's pixels takes the game pixel its centre falls
// in (nearest neighbour: at 2 a game pixel is 2 x 2 of the screen's, at 1.5 alternately 1 and 2
// wide, never a blend). Where that game pixel is the plain arena's (`plain`: the arena before
// any figure), the pixel is `plainAtScale`'s, the same ground painted for the scale; where the
// game pixel is the figure's own frame pixel (or plain ground the figure's frame leaves clear),
// it is the figure painted for the scale, or the ground where that painting is clear. Every
// other pixel (an opponent, what a pack draws) is the game pixel.
void composeArenaAtScale(QImage& display, QRect area, qreal ratio, const QImage& arena,
                         const QImage& plain, const QImage& plainAtScale,
                         const FigureAtScale* figure);

} // namespace dustmire
