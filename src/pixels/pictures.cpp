// Loading a picture file (the opponent's sprite sheet) into a surface.
#include "pixels/pictures.h"

#include "runtime/game_files.h"
#include "runtime/run_time_error.h"

#include <QImageReader>

#include <memory>

namespace dustmire {

namespace {

constexpr int maxSide = 16384;
constexpr int maxMegabytes = 256;
constexpr qint64 maxBytes = qint64(maxMegabytes) * 1024 * 1024;

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw RunTimeError(ErrorNumber::InvalidPicture, ErrorPlace{path}, why);
}

// Refuses a picture whose surface would be too large for the game.
void checkSize(const QString& path, QSize size) {
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    if (size.width() > maxSide || size.height() > maxSide || bytes > maxBytes)
        refuse(path, QStringLiteral("the picture is %1 x %2 pixels; at most %3 on a side and "
                                    "%4 MB are allowed")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(maxSide)
                         .arg(maxMegabytes));
}

// A reader that knows the format: by the file's content first, so that a picture saved under
// the wrong extension still loads, and by its extension for formats without a signature.
std::unique_ptr<QImageReader> openReader(const QString& file) {
    auto reader = std::make_unique<QImageReader>(file);
    reader->setDecideFormatFromContent(true);
    if (!reader->canRead())
        reader = std::make_unique<QImageReader>(file);
    reader->setAutoTransform(false);
    return reader;
}

// Pixels the format marks transparent, fully or in part, are laid over black, the game's
// transparent colour; the alpha byte then becomes the opaque 0xff that RGB32 keeps.
QImage overBlack(QImage image) {
    if (!image.hasAlphaChannel()) {
        image.convertTo(QImage::Format_RGB32);
        return image;
    }
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xff000000u;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

} // namespace

void limitPictureMemory() {
    // Set only when it differs, so that a load on another thread only reads the shared value.
    if (QImageReader::allocationLimit() != maxMegabytes)
        QImageReader::setAllocationLimit(maxMegabytes);
}

Surface loadPicture(const QString& path) {
    if (path.isEmpty())
        return Surface();
    const QString file = resolveGameFile(path);
    limitPictureMemory();
    const auto reader = openReader(file);
    if (!reader->canRead()) {
        if (reader->error() == QImageReader::FileNotFoundError)
            throw RunTimeError(ErrorNumber::FileNotFound, ErrorPlace{path});
        refuse(path, QStringLiteral("not a picture the game can read"));
    }
    // Most formats give their size from the header alone; check it before decoding.
    const QSize declared = reader->size();
    if (declared.isValid())
        checkSize(path, declared);
    QImage image;
    if (!reader->read(&image))
        refuse(path, reader->errorString());
    checkSize(path, image.size());
    return Surface(overBlack(std::move(image)));
}

} // namespace dustmire
