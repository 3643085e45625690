// Qt keys as the game's key handler numbers them.
#include "platform/virtual_keys.h"

#include <Qt>

namespace dustmire {

// Letters and digits come back as they stand, F1..F24 map onto a run from 112, and the switch
// covers the rest; any other key falls to 0.
int16 virtualKeyCode(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<int16>(qtKey); // Qt numbers these by their ASCII codes, as Windows does
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<int16>(112 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Space:
        return keySpace;
    case Qt::Key_Left:
        return keyLeft;
    case Qt::Key_Up:
        return keyUp;
    case Qt::Key_Right:
        return keyRight;
    case Qt::Key_Down:
        return keyDown;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Backtab gives the same code as Tab, just as Enter below gives Return's 13.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

// The flags are OR'd together, so Shift with Ctrl gives 1 | 2 = 3; modifiers other than these
// three add nothing.
int16 shiftState(unsigned qtModifiers) {
    int16 state = 0;
    if (qtModifiers & Qt::ShiftModifier)
        state |= 1;
    if (qtModifiers & Qt::ControlModifier)
        state |= 2;
    if (qtModifiers & Qt::AltModifier)
        state |= 4;
    return state;
}

} // namespace dustmire
