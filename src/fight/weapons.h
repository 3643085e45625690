// The six weapons: damage range, pose row of the player sheet, and description.
#pragma once

#include "runtime/int16.h"

#include <QString>

#include <array>

namespace dustmire {

struct Weapon {
    int16 dmgMin;
    int16 dmgMax;
    int16 poseRow;
    QString description; // lines joined with CR LF, none after the last
};

constexpr int weaponCount = 6;
const std::array<Weapon, weaponCount>& weaponCatalogue();

} // namespace dustmire
