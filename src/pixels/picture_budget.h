// The memory a picture may take while it loads, checked from its header before decoding.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace dustmire {

// One budget for every picture: the pixels the decoder makes in its own format, plus the
// 32-bit surface they become when that format is another. 64 MB keeps the whole game, with its
// windows and sounds, under 200 MB: 4096 x 4096 true-colour pixels (4 bytes each), about
// 2360 x 2360 of 16 bits a channel (8 bytes decoded plus 4). No side may pass 16384 pixels.
constexpr int pictureBudgetMegabytes = 64;
constexpr qint64 pictureBudgetBytes = qint64(pictureBudgetMegabytes) * 1024 * 1024;
constexpr int pictureMaxSide = 16384;

// The bytes a picture of this size takes to load when its decoder makes `decoded` pixels
// (QImage::Format_Invalid when the header does not say: 32-bit pixels are assumed), and
// `working` bytes more of its own while it decodes.
qint64 pictureLoadBytes(QSize size, QImage::Format decoded, qint64 working = 0);

// Throws 481 naming the file, its size and the budget when the picture does not fit.
void checkPictureBudget(const QString& path, QSize size,
                        QImage::Format decoded = QImage::Format_Invalid, qint64 working = 0);

} // namespace dustmire
