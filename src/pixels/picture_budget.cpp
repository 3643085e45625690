// The memory a picture may take while it loads, checked from its header before decoding.
#include "pixels/picture_budget.h"

#include "runtime/run_time_error.h"

namespace dustmire {

namespace {

// Formats whose decoded pixels already are the 32-bit surface, so loading them holds no second
// copy.
bool isSurfaceFormat(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// Rows are padded to 32 bits, as QImage keeps them.
qint64 imageBytes(QSize size, int bitsPerPixel) {
    // Bits per row are rounded up to whole 32-bit words: 3 pixels of 24 bits give (72 + 31) / 32 *
    // 4 = 12 bytes.
    const qint64 bytesPerLine = (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4;
    return bytesPerLine * size.height();
}

// Rounds up, so any byte over a whole megabyte counts as one more: 1 byte shows as 1.
QString megabytes(qint64 bytes) {
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

} // namespace

qint64 pictureLoadBytes(QSize size, QImage::Format decoded, qint64 working) {
    if (decoded == QImage::Format_Invalid || isSurfaceFormat(decoded))
        return imageBytes(size, 32) + working;
    // Another format is held twice while converting: a 64-bit decode of 100 x 100 takes 80000
    // bytes plus 40000 for the surface.
    return imageBytes(size, QImage::toPixelFormat(decoded).bitsPerPixel()) + imageBytes(size, 32) +
           working;
}

void checkPictureBudget(const QString& path, QSize size, QImage::Format decoded, qint64 working) {
    // A side past the limit skips the byte count, and the message then leaves out the megabytes.
    const bool tooWide = size.width() > pictureMaxSide || size.height() > pictureMaxSide;
    const qint64 bytes = tooWide ? 0 : pictureLoadBytes(size, decoded, working);
    if (!tooWide && bytes <= pictureBudgetBytes)
        return;
    QString why =
        QStringLiteral("the picture is %1 x %2 pixels").arg(size.width()).arg(size.height());
    if (!tooWide)
        why += QStringLiteral(" and takes %1 MB to load").arg(megabytes(bytes));
    why += QStringLiteral("; the game allows a picture %1 MB to load, as much as 4096 x 4096 "
                          "true-colour pixels, and %2 pixels on a side")
               .arg(pictureBudgetMegabytes)
               .arg(pictureMaxSide);
    throw RunTimeError(ErrorNumber::InvalidPicture, ErrorPlace{path}, why);
}

} // namespace dustmire
