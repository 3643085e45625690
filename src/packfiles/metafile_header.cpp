// The frame of a Windows metafile, read from its header without drawing anything.
#include "packfiles/metafile_header.h"

#include "pixels/picture_budget.h"
#include "runtime/run_time_error.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dustmire {

namespace {

constexpr quint32 placeableKey = 0x9ac6cdd7u;
constexpr int placeableSize = 22;
constexpr int wmfHeaderSize = 18;
constexpr quint32 emfSignature = 0x464d4520u; // " EMF"
constexpr int emfHeaderMinimum = 88;
constexpr double dotsPerInch = 96.0;

quint32 u16(const QByteArray& b, qsizetype at) {
    return at >= 0 && at + 2 <= b.size() ? quint8(b[at]) | quint32(quint8(b[at + 1])) << 8 : 0;
}
qint16 s16(const QByteArray& b, qsizetype at) {
    return qint16(u16(b, at));
}
quint32 u32(const QByteArray& b, qsizetype at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}
qint32 s32(const QByteArray& b, qsizetype at) {
    return qint32(u32(b, at));
}

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw RunTimeError(ErrorNumber::InvalidPicture, ErrorPlace{path}, why);
}

bool isWmfHeader(const QByteArray& b, qsizetype at) {
    const quint32 type = u16(b, at), headerWords = u16(b, at + 2), version = u16(b, at + 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

// Records that set the mapping from the picture's logical units to the device.
bool isMappingRecord(quint32 function) {
    switch (function) {
    case 0x0103: // SetMapMode
    case 0x020b: // SetWindowOrg
    case 0x020c: // SetWindowExt
    case 0x020d: // SetViewportOrg
    case 0x020e: // SetViewportExt
    case 0x020f: // OffsetWindowOrg
    case 0x0211: // OffsetViewportOrg
    case 0x0410: // ScaleWindowExt
    case 0x0412: // ScaleViewportExt
        return true;
    default:
        return false;
    }
}

// Records that change state but draw nothing; the window may still be set after them.
bool isStateRecord(quint32 function) {
    switch (function) {
    case 0x001e: // SaveDC
    case 0x0127: // RestoreDC
    case 0x0102: // SetBkMode
    case 0x0104: // SetROP2
    case 0x0105: // SetRelAbs
    case 0x0106: // SetPolyFillMode
    case 0x0107: // SetStretchBltMode
    case 0x0108: // SetTextCharExtra
    case 0x012e: // SetTextAlign
    case 0x0201: // SetBkColor
    case 0x0209: // SetTextColor
    case 0x0231: // SetMapperFlags
    case 0x012d: // SelectObject
    case 0x01f0: // DeleteObject
    case 0x0234: // SelectPalette
    case 0x0035: // RealizePalette
    case 0x00f7: // CreatePalette
    case 0x01f9: // CreatePatternBrush
    case 0x02fa: // CreatePenIndirect
    case 0x02fb: // CreateFontIndirect
    case 0x02fc: // CreateBrushIndirect
    case 0x0142: // DibCreatePatternBrush
    case 0x06ff: // CreateRegion
    case 0x0626: // Escape
        return true;
    default:
        return false;
    }
}

// Where the device-independent bitmap starts in a WMF record that carries one (after the
// record's size and function and its own parameters), or 0. A bit-block record of exactly its
// plain size carries none.
int wmfBitmapAt(quint32 function, qint64 size) {
    switch (function) {
    case 0x0940: // DIBBitBlt
        return size == (0x09 + 3) * 2 ? 0 : 22;
    case 0x0b41: // DIBStretchBlt
        return size == (0x0b + 3) * 2 ? 0 : 26;
    case 0x0f43: // StretchDIB
        return 28;
    case 0x0d33: // SetDIBitsToDevice
        return 24;
    case 0x0142: // DIBCreatePatternBrush
        return 10;
    default:
        return 0;
    }
}

// Whether a device-independent bitmap whose header stands at `at` fits: its header and
// palette in the `room` bytes from there, the rows of an uncompressed one in `bitsRoom` bytes
// (or, when negative, in what `room` leaves after the palette), and its pixels in the picture
// budget. Palette entries are counted at their least size, `entryBytes`. The drawing libraries
// trust these sizes, allocate by them and read on past the record.
bool dibFits(const QByteArray& bytes, qint64 at, qint64 room, qint64 bitsRoom, int entryBytes) {
    const qint64 headerSize = u32(bytes, at);
    qint64 width = 0, height = 0, bits = 0, colours = 0;
    quint32 compression = 0;
    if (headerSize == 12) {
        width = u16(bytes, at + 4);
        height = u16(bytes, at + 6);
        bits = u16(bytes, at + 10);
    } else if (headerSize >= 40) {
        width = s32(bytes, at + 4);
        height = std::abs(qint64(s32(bytes, at + 8)));
        bits = u16(bytes, at + 14);
        compression = u32(bytes, at + 16);
        colours = u32(bytes, at + 32);
    } else {
        return false;
    }
    if (headerSize > room || width <= 0 || height <= 0 || width * height > pictureBudgetBytes / 4)
        return false;
    const qint64 palette = colours * entryBytes;
    if (palette > room - headerSize)
        return false;
    if (compression == 0 || compression == 3) { // plain rows, or bit fields
        const qint64 stride = (width * std::clamp<qint64>(bits, 1, 32) + 31) / 32 * 4;
        const qint64 rows = bitsRoom >= 0 ? bitsRoom : room - headerSize - palette;
        return height <= rows / stride;
    }
    return true;
}

[[noreturn]] void refuseBitmap(const QString& path, qint64 record) {
    refuse(path,
           QStringLiteral("the metafile's bitmap record at byte %1 points outside itself, or its "
                          "bitmap is larger than the picture budget")
               .arg(record));
}

// A WMF record's bitmap lies inside the record, with its palette and rows.
void checkWmfBitmap(const QByteArray& bytes, qint64 record, qint64 size, quint32 function,
                    const QString& path) {
    const int at = wmfBitmapAt(function, size);
    if (at != 0 && !dibFits(bytes, record + at, size - at, -1, 2))
        refuseBitmap(path, record);
}

int toPixels(double length, double unitsPerInch) {
    return int(std::lround(std::abs(length) * dotsPerInch / unitsPerInch));
}

MetafileFrame readWmf(const QByteArray& bytes, const QString& path) {
    MetafileFrame frame;
    frame.kind = MetafileKind::Wmf;
    const bool placeable = u32(bytes, 0) == placeableKey;
    const qsizetype at = placeable ? placeableSize : 0;
    if (bytes.size() < at + wmfHeaderSize || !isWmfHeader(bytes, at))
        refuse(path, QStringLiteral("the metafile's header is incomplete or broken"));
    frame.headerBytes = int(at + wmfHeaderSize);
    const qint64 declared = qint64(u32(bytes, at + 6)) * 2;
    if (declared > bytes.size() - at)
        refuse(path, QStringLiteral("the metafile is cut short: its header declares %1 bytes, "
                                    "the file holds %2")
                         .arg(declared + at)
                         .arg(bytes.size()));
    // The drawing library sizes a buffer by the largest record the header claims; writers were
    // careless with it, so it is measured instead. Each bitmap must lie inside its record.
    for (qsizetype record = frame.headerBytes; record + 6 <= bytes.size();) {
        const qint64 words = u32(bytes, record);
        if (words < 3 || record + words * 2 > bytes.size())
            break;
        frame.largestRecordWords = std::max(frame.largestRecordWords, words);
        if (u16(bytes, record + 4) == 0) // the end
            break;
        checkWmfBitmap(bytes, record, words * 2, u16(bytes, record + 4), path);
        record += words * 2;
    }

    // The window the first records set, before anything is drawn.
    bool windowSet = false;
    QPoint origin, extent;
    qsizetype record = frame.headerBytes;
    while (record + 6 <= bytes.size()) {
        const qint64 size = qint64(u32(bytes, record)) * 2;
        const quint32 function = u16(bytes, record + 4);
        if (size < 6 || record + size > bytes.size() || function == 0)
            break;
        if (isMappingRecord(function)) {
            frame.mappingRecords += bytes.mid(record, size);
            if (function == 0x020b && size >= 10)
                origin = QPoint(s16(bytes, record + 8), s16(bytes, record + 6));
            if (function == 0x020c && size >= 10) {
                extent = QPoint(s16(bytes, record + 8), s16(bytes, record + 6));
                windowSet = true;
            }
        } else if (!isStateRecord(function)) {
            break;
        }
        record += size;
    }

    if (placeable) {
        const int left = s16(bytes, 6), top = s16(bytes, 8);
        const int right = s16(bytes, 10), bottom = s16(bytes, 12);
        const int inch = int(u16(bytes, 14));
        if (inch == 0)
            refuse(path, QStringLiteral("the metafile's placeable header gives 0 units an inch"));
        frame.pixels = QSize(toPixels(right - left, inch), toPixels(bottom - top, inch));
        if (!windowSet) {
            origin = QPoint(left, top);
            extent = QPoint(right - left, bottom - top);
            windowSet = true;
        }
    } else if (windowSet) {
        // Without the placeable header the picture has no size in inches: one logical unit of
        // its window is one pixel.
        frame.pixels = QSize(std::abs(extent.x()), std::abs(extent.y()));
    } else {
        refuse(path, QStringLiteral("the metafile gives no size: it has no placeable header and "
                                    "sets no window extent before it draws"));
    }
    frame.windowTopLeft = origin;
    frame.windowBottomRight = origin + extent;
    return frame;
}

// Records that carry a bitmap: their least size, and where the (offset, size) pairs of the
// bitmap's header and bits stand in them.
struct BitmapRecord {
    quint32 type;
    qint64 leastSize;
    int pairs[2]; // offsets of the offset-and-size pairs; 0 for none
    int maskPairs[2];
};

constexpr BitmapRecord bitmapRecords[] = {
    {76, 100, {84, 92}, {0, 0}},      // BitBlt
    {77, 108, {84, 92}, {0, 0}},      // StretchBlt
    {78, 128, {84, 92}, {112, 120}},  // MaskBlt
    {79, 140, {96, 104}, {124, 132}}, // PlgBlt
    {80, 76, {48, 56}, {0, 0}},       // SetDIBitsToDevice
    {81, 80, {48, 56}, {0, 0}},       // StretchDIBits
    {93, 32, {16, 24}, {0, 0}},       // CreateMonoBrush
    {94, 32, {16, 24}, {0, 0}},       // CreateDIBPatternBrushPt
    {114, 108, {84, 92}, {0, 0}},     // AlphaBlend
    {116, 108, {84, 92}, {0, 0}},     // TransparentBlt
};

// Walks the records: each must lie inside the file, and a record's bitmap inside the record.
// The drawing library trusts them and reads past its buffers when they do not.
void checkEmfRecords(const QByteArray& bytes, qint64 headerSize, const QString& path) {
    qint64 at = headerSize;
    while (at + 8 <= bytes.size()) {
        const quint32 type = u32(bytes, at);
        const qint64 size = u32(bytes, at + 4);
        if (size < 8 || size % 4 != 0 || at + size > bytes.size())
            refuse(
                path,
                QStringLiteral("the metafile's record at byte %1 does not fit the file").arg(at));
        for (const BitmapRecord& record : bitmapRecords) {
            if (record.type != type)
                continue;
            bool fits = size >= record.leastSize;
            for (int pair :
                 {record.pairs[0], record.pairs[1], record.maskPairs[0], record.maskPairs[1]}) {
                if (!fits || pair == 0)
                    continue;
                const qint64 offset = u32(bytes, at + pair), length = u32(bytes, at + pair + 4);
                fits = length == 0 || (offset >= 8 && offset + length <= size);
            }
            // Each bitmap, and its mask, fits the bytes the record gives it.
            for (const int* pair : {record.pairs, record.maskPairs}) {
                if (!fits || pair[0] == 0 || u32(bytes, at + pair[0] + 4) == 0)
                    continue;
                fits = dibFits(bytes, at + u32(bytes, at + pair[0]), u32(bytes, at + pair[0] + 4),
                               u32(bytes, at + pair[1] + 4), 2);
            }
            if (!fits)
                refuseBitmap(path, at);
        }
        if (type == 14) // the end
            return;
        at += size;
    }
}

MetafileFrame readEmf(const QByteArray& bytes, const QString& path) {
    MetafileFrame frame;
    frame.kind = MetafileKind::Emf;
    const qint64 headerSize = u32(bytes, 4);
    if (bytes.size() < emfHeaderMinimum || headerSize < emfHeaderMinimum ||
        headerSize > bytes.size())
        refuse(path, QStringLiteral("the metafile's header is incomplete or broken"));
    const qint64 declared = u32(bytes, 48);
    if (declared > bytes.size())
        refuse(path, QStringLiteral("the metafile is cut short: its header declares %1 bytes, "
                                    "the file holds %2")
                         .arg(declared)
                         .arg(bytes.size()));
    // The description (its length in UTF-16 characters, then its offset) and the pixel format
    // (its size in bytes, then its offset) lie inside the header. A description's offset is
    // judged even with no characters: the drawing library then reads up to a terminating 0.
    const auto insideHeader = [&](qint64 offset, qint64 length) {
        return (length == 0 && offset == 0) ||
               (offset >= emfHeaderMinimum && offset + length <= headerSize);
    };
    const bool pixelFormat = headerSize >= 100;
    if (!insideHeader(u32(bytes, 64), qint64(u32(bytes, 60)) * 2) ||
        (pixelFormat && u32(bytes, 88) != 0 && !insideHeader(u32(bytes, 92), u32(bytes, 88))))
        refuse(path, QStringLiteral("the metafile's header points outside itself"));
    checkEmfRecords(bytes, headerSize, path);
    // The frame is in hundredths of a millimetre; the device's size in pixels and millimetres
    // converts it to the units the drawing uses.
    const QRectF hundredths(QPointF(s32(bytes, 24), s32(bytes, 28)),
                            QPointF(s32(bytes, 32), s32(bytes, 36)));
    const double devicePixelsX = s32(bytes, 72), devicePixelsY = s32(bytes, 76);
    const double millimetresX = s32(bytes, 80), millimetresY = s32(bytes, 84);
    if (devicePixelsX <= 0 || devicePixelsY <= 0 || millimetresX <= 0 || millimetresY <= 0)
        refuse(path, QStringLiteral("the metafile's header gives no device size"));
    const double perHundredthX = devicePixelsX / (millimetresX * 100);
    const double perHundredthY = devicePixelsY / (millimetresY * 100);
    frame.frameOnDevice =
        QRectF(QPointF(hundredths.left() * perHundredthX, hundredths.top() * perHundredthY),
               QPointF(hundredths.right() * perHundredthX, hundredths.bottom() * perHundredthY))
            .normalized();
    frame.pixels = QSize(toPixels(hundredths.width(), 2540), toPixels(hundredths.height(), 2540));
    frame.boundsTopLeft = QPoint(s32(bytes, 8), s32(bytes, 12));
    return frame;
}

} // namespace

MetafileKind metafileKind(const QByteArray& head) {
    if (u32(head, 0) == placeableKey || isWmfHeader(head, 0))
        return MetafileKind::Wmf;
    if (u32(head, 0) == 1 && u32(head, 40) == emfSignature)
        return MetafileKind::Emf;
    return MetafileKind::None;
}

MetafileFrame readMetafileFrame(const QByteArray& bytes, const QString& path) {
    MetafileFrame frame;
    switch (metafileKind(bytes.left(64))) {
    case MetafileKind::Wmf:
        frame = readWmf(bytes, path);
        break;
    case MetafileKind::Emf:
        frame = readEmf(bytes, path);
        break;
    case MetafileKind::None:
        refuse(path, QStringLiteral("not a metafile"));
    }
    if (frame.pixels.width() < 1 || frame.pixels.height() < 1)
        refuse(path, QStringLiteral("the metafile's frame is %1 x %2 pixels")
                         .arg(frame.pixels.width())
                         .arg(frame.pixels.height()));
    return frame;
}

} // namespace dustmire
