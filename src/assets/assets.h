// The game's built-in pictures, painted by code.
#pragma once

#include <QImage>
#include <QSize>

namespace dustmire::assets {

// Each is painted for a screen scale `ratio` (1, 1.25, 1.5, 2, 3, ...): the sizes below in game
// pixels, the picture ceil(size x ratio) pixels with that device pixel ratio, so that it is as
// sharp on the screen as the text. At 1 it is the game's own picture, pixel for pixel.
QImage arenaBackground(qreal ratio = 1.0); // 640 x 284
// 250 x 244: 5 columns x 4 rows of 50 x 61 frames, black transparent. At another scale each
// cell is playerCellAt(ratio) pixels, the cells side by side from the top-left corner.
QImage playerSheet(qreal ratio = 1.0);
QImage weaponPicture(int index, qreal ratio = 1.0); // 0..5 at their own sizes, transparent around
QImage screenPanel(qreal ratio = 1.0);              // 559 x 188
QImage closeCross(qreal ratio = 1.0);               // 100 x 100
QImage gameIcon(qreal ratio = 1.0);                 // 32 x 32

// The player sheet's cell in game pixels, and in pixels of the sheet painted for `ratio`.
inline constexpr QSize playerCell{50, 61};
QSize playerCellAt(qreal ratio);

} // namespace dustmire::assets
