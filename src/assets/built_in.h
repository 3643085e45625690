// The built-in pictures as the game uses them: painted when the game is built, kept in the
// program as resources of their pixels (built_in_pixels.h) and copied out once, when a window
// first asks for one; for a screen whose scale is not 1, painted at that scale once per run,
// when first asked for.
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

// The picture's PNG file name, as the painting tool writes it to be looked at ("arena.png").
QString builtInFileName(BuiltIn picture);
// Its name among the program's resources, as the painting tool writes it ("arena.pixels").
QString builtInResourceName(BuiltIn picture);

// Paints the picture with the painting code (what the resources are made from) for a screen
// scale (assets.h: ceil(size x ratio) pixels, that device pixel ratio).
QImage paintBuiltIn(BuiltIn picture, qreal ratio = 1.0);

// The picture from the resources compiled into the program, in the format the painting code
// gives it: copied out once per run, on the first call. Safe to call from any thread.
QImage builtIn(BuiltIn picture);

// Copies out every built-in picture not copied yet (a worker thread can do it ahead of a window).
void warmUpBuiltIns();

// The picture for a screen scale: builtIn() at 1; otherwise painted on the first call for that
// scale (scales are told apart to 1/100) and kept for the run. Safe to call from any thread;
// the first call pays the painting (tens of milliseconds for the arena at 2).
QImage builtInAt(BuiltIn picture, qreal ratio);
// The same, but only when it is ready: a null picture while it has not been painted yet.
QImage readyBuiltInAt(BuiltIn picture, qreal ratio);
// Paints every built-in picture for that scale not painted yet (on a worker thread).
void warmUpBuiltInsAt(qreal ratio);

inline BuiltIn weapon(int index) {
    return static_cast<BuiltIn>(int(BuiltIn::Weapon0) + index);
}

} // namespace dustmire::assets
