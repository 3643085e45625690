// The built-in pictures by name, and painting each of them.
#include "assets/assets.h"
#include "assets/built_in.h"

namespace dustmire::assets {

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
    return {};
}

QImage paintBuiltIn(BuiltIn picture) {
    switch (picture) {
    case BuiltIn::Arena:
        return arenaBackground();
    case BuiltIn::PlayerSheet:
        return playerSheet();
    case BuiltIn::Weapon0:
    case BuiltIn::Weapon1:
    case BuiltIn::Weapon2:
    case BuiltIn::Weapon3:
    case BuiltIn::Weapon4:
    case BuiltIn::Weapon5:
        return weaponPicture(int(picture) - int(BuiltIn::Weapon0));
    case BuiltIn::ScreenPanel:
        return screenPanel();
    case BuiltIn::CloseCross:
        return closeCross();
    case BuiltIn::GameIcon:
        return gameIcon();
    }
    return {};
}

} // namespace dustmire::assets
