// The six weapon pictures (placeholders until painted).
#include "assets/assets.h"

namespace dustmire::assets {

QImage weaponPicture(int index) {
    static const int sizes[6][2] = {{78, 67}, {92, 49}, {78, 71}, {65, 52}, {134, 49}, {189, 57}};
    if (index < 0 || index > 5)
        return {};
    QImage image(sizes[index][0], sizes[index][1], QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = image.height() / 3; y < image.height() * 2 / 3; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            image.setPixel(x, y, qRgb(160, 160, 170));
    return image;
}

} // namespace dustmire::assets
