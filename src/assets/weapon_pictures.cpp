// The six weapon pictures, chosen by the weapon's number.
#include "assets/assets.h"
#include "assets/weapon_painting.h"

namespace dustmire::assets {

QImage weaponPicture(int index, qreal ratio) {
    switch (index) {
    case 0:
        return silverPistol(ratio);
    case 1:
        return oldLongPistol(ratio);
    case 2:
        return laserPistol(ratio);
    case 3:
        return energyPistol(ratio);
    case 4:
        return assaultRifle(ratio);
    case 5:
        return scopedRifle(ratio);
    default:
        return QImage();
    }
}

} // namespace dustmire::assets
