// The built-in pictures by name, and painting each of them.
#include "assets/assets.h"
#include "assets/built_in.h"

namespace dustmire::assets {

// Each enumerator has its own case. The six weapons share one case, whose number is the offset
// from Weapon0: Weapon3 gives 3, so "weapon3.png".
QString builtInFileName(BuiltIn picture) {
    switch (picture) {
    case BuiltIn::Arena:
        return QStringLiteral("arena.png");
    case BuiltIn::PlayerSheet:
        return QStringLiteral("player.png");
    case BuiltIn::Weapon0:
    case BuiltIn::Weapon1:
    case BuiltIn::Weapon2:
    case BuiltIn::Weapon3:
    case BuiltIn::Weapon4:
    case BuiltIn::Weapon5:
        return QStringLiteral("weapon%1.png").arg(int(picture) - int(BuiltIn::Weapon0));
    case BuiltIn::ScreenPanel:
        return QStringLiteral("panel.png");
    case BuiltIn::CloseCross:
        return QStringLiteral("cross.png");
    case BuiltIn::GameIcon:
        return QStringLiteral("icon.png");
    }
    // Reached only for a value that is not one of the enumerators, for example an out-of-range
    // cast; it gives an empty name.
    return {};
}

QString builtInResourceName(BuiltIn picture) {
    QString name = builtInFileName(picture);
    // This relies on every name above ending in the four characters ".png": "arena.png" becomes
    // "arena", then "arena.pixels".
    name.chop(4); // ".png"
    return name + QStringLiteral(".pixels");
}

// Maps each picture to its painting function and passes the scale straight through. The weapon
// index is the same Weapon0 offset used for the file name, so "weaponN.png" and weaponPicture(N)
// agree.
QImage paintBuiltIn(BuiltIn picture, qreal ratio) {
    switch (picture) {
    case BuiltIn::Arena:
        return arenaBackground(ratio);
    case BuiltIn::PlayerSheet:
        return playerSheet(ratio);
    case BuiltIn::Weapon0:
    case BuiltIn::Weapon1:
    case BuiltIn::Weapon2:
    case BuiltIn::Weapon3:
    case BuiltIn::Weapon4:
    case BuiltIn::Weapon5:
        return weaponPicture(int(picture) - int(BuiltIn::Weapon0), ratio);
    case BuiltIn::ScreenPanel:
        return screenPanel(ratio);
    case BuiltIn::CloseCross:
        return closeCross(ratio);
    case BuiltIn::GameIcon:
        return gameIcon(ratio);
    }
    // Only for a value outside the enumerators: a null picture.
    return {};
}

} // namespace dustmire::assets
