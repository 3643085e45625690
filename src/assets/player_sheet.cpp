// The player sprite sheet (placeholder until painted).
#include "assets/assets.h"

namespace dustmire::assets {

QImage playerSheet() {
    QImage image(250, 244, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            for (int y = 10; y < 55; ++y)
                for (int x = 15; x < 35; ++x)
                    image.setPixel(c * 50 + x, r * 61 + y, qRgb(60 + 40 * r, 120, 30 * c));
    return image;
}

} // namespace dustmire::assets
