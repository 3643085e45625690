// The game's built-in pictures, painted by code.
#pragma once

#include <QImage>

namespace dustmire::assets {

QImage arenaBackground(); // 640 x 284
QImage playerSheet();     // 250 x 244: 5 columns x 4 rows of 50 x 61 frames, black transparent
QImage weaponPicture(int index); // weapons 0..5 at their own sizes, transparent background
QImage screenPanel();            // 559 x 188
QImage closeCross();             // 100 x 100
QImage gameIcon();               // 32 x 32

} // namespace dustmire::assets
