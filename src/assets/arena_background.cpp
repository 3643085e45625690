// The arena background (placeholder until painted).
#include "assets/assets.h"

namespace dustmire::assets {

QImage arenaBackground() {
    QImage image(640, 284, QImage::Format_RGB32);
    image.fill(qRgb(120, 90, 60));
    return image;
}

} // namespace dustmire::assets
