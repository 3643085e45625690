// The variables the game's windows share (the module the windows pass data through).
#pragma once

#include "runtime/int16.h"

#include <QString>

namespace dustmire {

// All start as 0 or empty, live for the whole run and are never reset.
struct GameState {
    int16 alienW = 0;      // width of one opponent animation frame, pixels
    int16 alienH = 0;      // height of one opponent animation frame, pixels
    int16 alienFrames = 0; // animation frames per row of the opponent's sheet
    int16 alienSpeed = 0;  // interval of the opponent's movement timer, milliseconds
    QString alienPicPath;  // path of the opponent's sprite sheet
    QString opponentFile;  // path of the chosen opponent's data file
    QString msgText;       // text the message window shows
    QString msgButton;     // "End" ends the program; anything else only closes the message
};

} // namespace dustmire
