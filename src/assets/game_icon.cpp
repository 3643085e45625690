// The game icon (placeholder until painted).
#include "assets/assets.h"

namespace dustmire::assets {

QImage gameIcon() {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    for (int i = 4; i < 28; ++i) {
        image.setPixel(i, 16, qRgb(0, 255, 0));
        image.setPixel(16, i, qRgb(0, 255, 0));
    }
    return image;
}

} // namespace dustmire::assets
