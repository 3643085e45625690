// Loading a picture file (the opponent's sprite sheet) into a surface.
#include "packfiles/pictures.h"

#include "packfiles/bitmap_files.h"
#include "packfiles/game_files.h"
#include "packfiles/metafile_child.h"
#include "packfiles/metafile_header.h"
#include "pixels/picture_budget.h"
#include "runtime/run_time_error.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <memory>

namespace dustmire {

namespace {

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw RunTimeError(ErrorNumber::InvalidPicture, ErrorPlace{path}, why);
}

// A reader that knows the format: by the file's content first, so that a picture saved under
// the wrong extension still loads, and by the extension of the name the data gave for formats
// without a signature. It reads the opened file, never a path: the file's name on disk may be
// no UTF-8.
std::unique_ptr<QImageReader> openReader(QIODevice& file, const QString& path) {
    auto reader = std::make_unique<QImageReader>(&file);
    reader->setDecideFormatFromContent(true);
    if (!reader->canRead()) {
        file.seek(0);
        QString name = path;
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QByteArray extension = QFileInfo(name).suffix().toLower().toLatin1();
        reader = std::make_unique<QImageReader>(&file, extension);
    }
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
    if (QImageReader::allocationLimit() != pictureBudgetMegabytes)
        QImageReader::setAllocationLimit(pictureBudgetMegabytes);
}

Surface loadPicture(const QString& path) {
    if (path.isEmpty())
        return Surface();
    const std::unique_ptr<QFile> file = openGameFile(path);
    // Bitmaps Qt's reader gets wrong go to a reader of our own, metafiles to a child process.
    const QByteArray head = file->peek(64);
    if (isOldBitmap(head))
        return Surface(readOldBitmap(*file, path));
    // Qt reads no metafile; the metafile reader beside the game draws them.
    if (metafileKind(head) != MetafileKind::None)
        return Surface(loadMetafile(*file, path));
    const qint64 fileSize = file->size();
    // Qt's own guard counts the decoder's pixels alone; the budget below counts them too, so
    // the guard only catches a decoder that allocates more than its header said.
    const auto reader = openReader(*file, path);
    if (!reader->canRead())
        refuse(path, QStringLiteral("not a picture the game can read"));
    // Most formats give their size and pixel format from the header alone; check the memory
    // they will take before decoding.
    const QSize declared = reader->size();
    if (declared.isValid())
        checkPictureBudget(path, declared, reader->imageFormat());
    checkBitmapLength(head, fileSize, path);
    QImage image;
    if (!reader->read(&image))
        refuse(path, reader->errorString());
    checkPictureBudget(path, image.size(), image.format());
    return Surface(overBlack(std::move(image)));
}

} // namespace dustmire
