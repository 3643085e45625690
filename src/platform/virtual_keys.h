// Qt keys as the game's key handler numbers them (the Windows virtual-key codes).
#pragma once

#include "runtime/game_rules.h"
#include "runtime/int16.h"

namespace dustmire {

// The virtual-key code of a Qt::Key: letters and digits by their upper-case character, the
// arrows, space and the usual editing and function keys by their codes; keys without a code
// give 0, which the game treats as any other key (it only redraws).
int16 virtualKeyCode(int qtKey);

// The shift state the key handler receives: 1 Shift, 2 Ctrl, 4 Alt.
int16 shiftState(unsigned qtModifiers);

} // namespace dustmire
