// Qt keys as the game's key handler numbers them (the Windows virtual-key codes).
#pragma once

#include "runtime/int16.h"

namespace dustmire {

inline constexpr int16 vkSpace = 32;
inline constexpr int16 vkLeft = 37;
inline constexpr int16 vkUp = 38;
inline constexpr int16 vkRight = 39;
inline constexpr int16 vkDown = 40;

// The virtual-key code of a Qt::Key: letters and digits by their upper-case character, the
// arrows, space and the usual editing and function keys by their codes; keys without a code
// give 0, which the game treats as any other key (it only redraws).
int16 virtualKeyCode(int qtKey);

// The shift state the key handler receives: 1 Shift, 2 Ctrl, 4 Alt.
int16 shiftState(unsigned qtModifiers);

} // namespace dustmire
