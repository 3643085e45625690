// The screen panel behind the fight log (placeholder until painted).
#include "assets/assets.h"

namespace dustmire::assets {

QImage screenPanel() {
    QImage image(559, 188, QImage::Format_RGB32);
    image.fill(qRgb(60, 60, 60));
    return image;
}

} // namespace dustmire::assets
