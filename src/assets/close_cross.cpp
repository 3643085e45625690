// The close cross (placeholder until painted).
#include "assets/assets.h"

namespace dustmire::assets {

QImage closeCross() {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    for (int i = 10; i < 90; ++i)
        for (int t = -6; t <= 6; ++t) {
            image.setPixel(i, qBound(0, i + t, 99), qRgb(0, 255, 0));
            image.setPixel(i, qBound(0, 99 - i + t, 99), qRgb(0, 255, 0));
        }
    return image;
}

} // namespace dustmire::assets
