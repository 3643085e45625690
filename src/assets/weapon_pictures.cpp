// The six weapon pictures, chosen by the weapon's number.
#include "assets/assets.h"
#include "assets/weapon_painting.h"

namespace dustmire::assets {

QImage weaponPicture(int index) {
    switch (index) {
    case 0:
        return silverPistol();
    case 1:
        return oldLongPistol();
    case 2:
        return laserPistol();
    case 3:
        return energyPistol();
    case 4:
        return assaultRifle();
    case 5:
        return scopedRifle();
    default:
        return QImage();
    }
}

} // namespace dustmire::assets
