// The player's soldier, painted in one pose at one moment of the shot.
#pragma once

#include <QPainter>

namespace dustmire::assets {

// The four ways the soldier holds his weapon (the rows of the player sheet).
enum class SoldierPose {
    RifleAcrossBody, // row 0
    PistolArmOut,    // row 1
    BigPistolArmOut, // row 2
    HeavyRifleLow,   // row 3
};

// One frame: the pose, how far the recoil has thrown the weapon up (0 at rest, 1 at the
// most) and whether the muzzle flashes.
struct SoldierFrame {
    SoldierPose pose;
    double recoil;
    bool muzzleFlash;
};

// Paints the soldier and his shadow into a 50 x 61 cell whose top-left is the painter's origin.
void paintSoldier(QPainter& painter, const SoldierFrame& frame);

} // namespace dustmire::assets
