// The built-in pictures as the game uses them: painted when the game is built, kept in the
// program as PNG resources and decoded once, when a window first asks for one.
#pragma once

#include <QImage>
#include <QString>

namespace dustmire::assets {

enum class BuiltIn {
    Arena,
    PlayerSheet,
    Weapon0,
    Weapon1,
    Weapon2,
    Weapon3,
    Weapon4,
    Weapon5,
    ScreenPanel,
    CloseCross,
    GameIcon,
};
constexpr int builtInCount = int(BuiltIn::GameIcon) + 1;

// The picture's file name among the resources, as the painting tool writes it ("arena.png").
QString builtInFileName(BuiltIn picture);

// Paints the picture with the painting code (what the resources are made from).
QImage paintBuiltIn(BuiltIn picture);

// The picture decoded from the resources compiled into the program, in the format the painting
// code gives it: decoded once per run, on the first call. Safe to call from any thread.
QImage builtIn(BuiltIn picture);

// Decodes every built-in picture not decoded yet (a worker thread can do it ahead of a window).
void warmUpBuiltIns();

inline BuiltIn weapon(int index) {
    return static_cast<BuiltIn>(int(BuiltIn::Weapon0) + index);
}

} // namespace dustmire::assets
