// Loading a picture file (the opponent's sprite sheet) into a surface: the one gate every sheet
// goes through, and the one decoder it chooses.
#include "packfiles/pictures.h"

#include "packfiles/bitmap_files.h"
#include "packfiles/game_files.h"
#include "packfiles/metafile_child.h"
#include "packfiles/picture_kinds.h"
#include "packfiles/png_files.h"
#include "pixels/picture_budget.h"
#include "runtime/run_time_error.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <memory>

namespace dustmire {

namespace {

// Pictures Qt decodes (JPEG, GIF, icons) are read whole into memory first, at most this much, so
// that the header scan and the decoder see the same bytes.
constexpr qint64 maxQtPictureBytes = 32 * 1024 * 1024;

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw RunTimeError(ErrorNumber::InvalidPicture, ErrorPlace{path}, why);
}

// Pixels the format marks transparent, fully or in part, are laid over black, the game's
// transparent colour; the alpha byte then becomes the opaque 0xff that RGB32 keeps. A picture
// without alpha gets that byte too: Qt's GIF decoder leaves the alpha of its "transparent"
// colour (an index past the colour table) in an RGB32 picture.
QImage overBlack(QImage image) {
    if (!image.hasAlphaChannel())
        image.convertTo(QImage::Format_RGB32);
    else
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xff000000u;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

// Decodes with the one Qt decoder named: no other is asked, whatever the bytes look like. Our own
// header scan found the picture's size (`scanned`) and checked it against the budget; the size
// Qt's decoder reads from the header is checked too (with `working` bytes of its own) before it
// decodes, and the picture it makes may be no larger than the scan found.
QImage readWithQt(QIODevice& device, const QString& path, const char* format, QSize scanned,
                  qint64 working) {
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        refuse(path, QStringLiteral("the %1 picture cannot be read").arg(QLatin1String(format)));
    const QSize declared = reader.size();
    if (declared.isValid())
        checkPictureBudget(path, declared, reader.imageFormat(), working);
    QImage image;
    if (!reader.read(&image))
        refuse(path, reader.errorString());
    if (image.width() > scanned.width() || image.height() > scanned.height())
        refuse(path, QStringLiteral("the picture decoded at %1 x %2 pixels, larger than its "
                                    "header says")
                         .arg(image.width())
                         .arg(image.height()));
    checkPictureBudget(path, image.size(), image.format(), working);
    return overBlack(std::move(image));
}

// The whole file, up to the limit for pictures Qt decodes.
QByteArray readWhole(QFile& file, const QString& path) {
    const qint64 size = file.size();
    if (size > maxQtPictureBytes)
        refuse(path, QStringLiteral("the file is %1 MB; the game reads a picture of this kind up "
                                    "to %2 MB")
                         .arg((size + 1024 * 1024 - 1) / (1024 * 1024))
                         .arg(maxQtPictureBytes / (1024 * 1024)));
    QByteArray bytes = file.read(maxQtPictureBytes + 1);
    if (bytes.size() != size)
        refuse(path, QStringLiteral("the file changed while it was read"));
    return bytes;
}

QImage readScanned(QByteArray bytes, const QString& path, const char* format,
                   const HeaderScan& scan) {
    if (!scan.refusal.isEmpty())
        refuse(path, scan.refusal);
    checkPictureBudget(path, scan.size, QImage::Format_ARGB32, scan.working);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readWithQt(buffer, path, format, scan.size, scan.working);
}

QImage readIcon(QByteArray bytes, const QString& path) {
    const IconEntry entry = scanIcon(bytes);
    if (entry.png && entry.scan.refusal.isEmpty()) {
        // Qt's icon decoder would hand a PNG inside to Qt's PNG decoder; ours reads it.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(entry.offset);
        return readPng(buffer, path, entry.length);
    }
    return readScanned(std::move(bytes), path, "ico", entry.scan);
}

QImage readBitmap(QFile& file, const QString& path) {
    const QByteArray head = file.peek(64);
    if (isOldBitmap(head))
        return readOldBitmap(file, path);
    const QSize size = checkBitmapHeader(head, file.size(), path);
    return readWithQt(file, path, "bmp", size, 0);
}

} // namespace

void limitPictureMemory() {
    // Set only when it differs, so that a load on another thread only reads the shared value.
    if (QImageReader::allocationLimit() != pictureBudgetMegabytes)
        QImageReader::setAllocationLimit(pictureBudgetMegabytes);
}

Surface loadPicture(const QString& path, DecodedRows* rows) {
    if (path.isEmpty())
        return Surface();
    const std::unique_ptr<QFile> file = openGameFile(path);
    const QByteArray head = file->peek(64);
    switch (pictureKind(head)) {
    case PictureKind::Bitmap:
        return Surface(readBitmap(*file, path));
    case PictureKind::Png:
        return Surface(readPng(*file, path, -1, pngWholeInflateMax, rows));
    case PictureKind::Jpeg: {
        QByteArray bytes = readWhole(*file, path);
        const HeaderScan scan = scanJpeg(bytes);
        return Surface(readScanned(std::move(bytes), path, "jpeg", scan));
    }
    case PictureKind::Gif: {
        QByteArray bytes = readWhole(*file, path);
        const HeaderScan scan = scanGif(bytes);
        return Surface(readScanned(std::move(bytes), path, "gif", scan));
    }
    case PictureKind::Icon:
        return Surface(readIcon(readWhole(*file, path), path));
    case PictureKind::Metafile:
        // The metafile reader beside the game draws them, in a process of its own.
        return Surface(loadMetafile(*file, path));
    case PictureKind::None:
        break;
    }
    const QString looksLike = foreignPictureKind(head);
    refuse(path, QStringLiteral("%1; the game reads bitmaps, PNG, JPEG, GIF, icons, cursors and "
                                "metafiles (WMF, EMF)")
                     .arg(looksLike.isEmpty() ? QStringLiteral("not a picture the game reads")
                                              : QStringLiteral("this is ") + looksLike));
}

} // namespace dustmire
