// The kinds of picture the game reads, and the header scans of those Qt decodes.
#include "packfiles/picture_kinds.h"

#include "packfiles/metafile_header.h"
#include "packfiles/png_files.h"

#include <algorithm>
#include <climits>

namespace dustmire {

namespace {

int byteAt(const QByteArray& b, qint64 at) {
    return at >= 0 && at < b.size() ? quint8(b[qsizetype(at)]) : -1;
}

quint32 le16(const QByteArray& b, qint64 at) {
    return at >= 0 && at + 2 <= b.size()
               ? quint32(quint8(b[qsizetype(at)])) | quint32(quint8(b[qsizetype(at + 1)])) << 8
               : 0;
}

quint32 le32(const QByteArray& b, qint64 at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

quint32 be16(const QByteArray& b, qint64 at) {
    return quint32(std::max(byteAt(b, at), 0)) << 8 | quint32(std::max(byteAt(b, at + 1), 0));
}

// The application data, comments and profiles a JPEG may carry, which the decoder keeps in
// memory as it reads them: far more than any sprite sheet needs.
constexpr qint64 jpegDataCap = 1024 * 1024;

bool isFrameMarker(int marker) {
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool isProgressive(int marker) {
    return marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
}

} // namespace

PictureKind pictureKind(const QByteArray& head) {
    if (head.startsWith("BM"))
        return PictureKind::Bitmap;
    if (isPng(head))
        return PictureKind::Png;
    if (head.startsWith("\xff\xd8\xff"))
        return PictureKind::Jpeg;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return PictureKind::Gif;
    if (metafileKind(head) != MetafileKind::None)
        return PictureKind::Metafile;
    if (head.size() >= 6 && le16(head, 0) == 0 && (le16(head, 2) == 1 || le16(head, 2) == 2) &&
        le16(head, 4) >= 1)
        return PictureKind::Icon;
    return PictureKind::None;
}

QString foreignPictureKind(const QByteArray& head) {
    const QByteArray start = head.left(64).trimmed();
    if (start.contains("<svg") || start.startsWith("<?xml") || start.startsWith("<!DOCTYPE svg"))
        return QStringLiteral("an SVG picture");
    if (head.startsWith("\x1f\x8b"))
        return QStringLiteral("compressed data (an SVGZ picture, perhaps)");
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return QStringLiteral("a TIFF picture");
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return QStringLiteral("a WebP picture");
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return QStringLiteral("a WAV sound");
    if (head.mid(4, 8) == "ftypavif" || head.mid(4, 8) == "ftypheic")
        return QStringLiteral("an AVIF or HEIF picture");
    if (head.startsWith("/* XPM */"))
        return QStringLiteral("an XPM picture");
    if (head.startsWith("icns"))
        return QStringLiteral("a Mac OS icon");
    if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7')
        return QStringLiteral("a Netpbm picture");
    return {};
}

HeaderScan scanJpeg(const QByteArray& bytes) {
    HeaderScan scan;
    qint64 kept = 0;
    int scans = 0, components = 0;
    bool progressive = false;
    qint64 at = 2; // past the start of image
    const qint64 size = bytes.size();
    while (at + 1 < size) {
        if (byteAt(bytes, at) != 0xff) {
            ++at; // entropy-coded data, or bytes the decoder skips with a warning
            continue;
        }
        const int marker = byteAt(bytes, at + 1);
        if (marker == 0xff) {
            ++at; // a fill byte
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
            at += 2; // a stuffed byte, a restart or another start: no length follows
            continue;
        }
        if (marker == 0xd9)
            break; // the end of the picture
        const qint64 length = be16(bytes, at + 2);
        if (length < 2 || at + 2 + length > size)
            break; // the decoder stops here too
        if ((marker >= 0xe0 && marker <= 0xef) || marker == 0xfe) {
            kept += length;
            if (kept > jpegDataCap) {
                scan.refusal = QStringLiteral("the JPEG carries more than %1 KB of text and "
                                              "application data, the most the game reads")
                                   .arg(jpegDataCap / 1024);
                return scan;
            }
        } else if (isFrameMarker(marker) && !scan.size.isValid()) {
            scan.size = QSize(int(be16(bytes, at + 7)), int(be16(bytes, at + 5)));
            components = std::max(byteAt(bytes, at + 9), 0);
            progressive = isProgressive(marker);
        } else if (marker == 0xda) {
            ++scans;
        }
        at += 2 + length;
    }
    if (!scan.size.isValid() || scan.size.isEmpty()) {
        scan.refusal = QStringLiteral("the JPEG has no frame header with a size");
        return scan;
    }
    // A picture in several scans keeps every coefficient (two bytes each, for each component at
    // most at full resolution) until the last scan is read.
    if (progressive || scans > 1)
        scan.working = qint64(scan.size.width()) * scan.size.height() * components * 2;
    return scan;
}

HeaderScan scanGif(const QByteArray& bytes) {
    HeaderScan scan;
    const qint64 size = bytes.size();
    if (size < 13) {
        scan.refusal = QStringLiteral("the GIF is cut short before its screen");
        return scan;
    }
    const int screenWidth = int(le16(bytes, 6)), screenHeight = int(le16(bytes, 8));
    const int flags = byteAt(bytes, 10);
    qint64 at = 13 + ((flags & 0x80) ? 3 * (qint64(2) << (flags & 7)) : 0);
    int disposal = 0;
    for (;;) {
        const int block = byteAt(bytes, at);
        if (block == 0x21) {
            const int label = byteAt(bytes, at + 1);
            at += 2;
            if (label == 0xf9 && byteAt(bytes, at) >= 4)
                disposal = byteAt(bytes, at + 1) >> 2 & 7;
            // Sub-blocks up to the empty one; the decoder skips them without keeping them.
            while (byteAt(bytes, at) > 0)
                at += 1 + byteAt(bytes, at);
            if (byteAt(bytes, at) < 0)
                break;
            ++at;
        } else if (block == 0x2c && at + 10 <= size) {
            const int left = int(le16(bytes, at + 1)), top = int(le16(bytes, at + 3));
            const int width = int(le16(bytes, at + 5)), height = int(le16(bytes, at + 7));
            scan.size =
                QSize(std::max(screenWidth, left + width), std::max(screenHeight, top + height));
            if (disposal == 3) // restore what lay under it: a copy of that part is kept
                scan.working = qint64(width) * height * 4;
            if (scan.size.isEmpty())
                scan.refusal = QStringLiteral("the GIF's screen and picture have no size");
            return scan;
        } else {
            break;
        }
    }
    scan.refusal = QStringLiteral("the GIF ends before its first picture");
    return scan;
}

IconEntry scanIcon(const QByteArray& bytes) {
    IconEntry entry;
    if (bytes.size() < 6 + 16) {
        entry.scan.refusal = QStringLiteral("the icon file is cut short before its first entry");
        return entry;
    }
    entry.length = le32(bytes, 6 + 8);
    entry.offset = le32(bytes, 6 + 12);
    if (entry.offset >= bytes.size() || entry.length == 0) {
        entry.scan.refusal = QStringLiteral("the icon's first picture lies outside the file");
        return entry;
    }
    entry.length = std::min<qint64>(entry.length, bytes.size() - entry.offset);
    const QByteArray start = bytes.mid(qsizetype(entry.offset), 40);
    entry.png = isPng(start);
    if (entry.png)
        return entry;
    // A bitmap header whose height counts the picture and its mask.
    const qint64 width = qint32(le32(start, 4));
    const qint64 height = qint32(le32(start, 8));
    if (start.size() < 16 || le32(start, 0) < 12 || width <= 0 || height == 0) {
        entry.scan.refusal = QStringLiteral("the icon's first picture has no bitmap header");
        return entry;
    }
    const qint64 rows = std::max<qint64>((height < 0 ? -height : height) / 2, 1);
    entry.scan.size =
        QSize(int(std::min<qint64>(width, INT_MAX)), int(std::min<qint64>(rows, INT_MAX)));
    entry.scan.working = (width + 31) / 32 * 4 * rows; // the mask, one bit a pixel
    return entry;
}

} // namespace dustmire
