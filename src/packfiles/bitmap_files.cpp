// Windows and OS/2 bitmaps: the variants Qt's reader gets wrong, and the length of the others.
#include "packfiles/bitmap_files.h"

#include "pixels/picture_budget.h"
#include "runtime/run_time_error.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace dustmire {

namespace {

// The info header begins right after the 14-byte file header, so its own size field is read at
// offset 14; a size of 12 marks the old core header.
constexpr int fileHeaderSize = 14;
constexpr int coreHeaderSize = 12;
// These are the compression codes the info header stores at offset 30.
constexpr int rle8 = 1;
constexpr int rle4 = 2;

// Little-endian read; a field past the end of `b` reads as 0, so a short header yields zero sizes
// that the checks below refuse. Example: bytes 0x34 0x12 give 0x1234.
quint32 u16(const QByteArray& b, qsizetype at) {
    return at + 2 <= b.size() ? quint8(b[at]) | quint32(quint8(b[at + 1])) << 8 : 0;
}

// Built from two 16-bit halves; a half past the end of `b` contributes 0.
quint32 u32(const QByteArray& b, qsizetype at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw RunTimeError(ErrorNumber::InvalidPicture, ErrorPlace{path}, why);
}

// What readLayout derives from the header: `height` is always positive, and the stored row order
// is kept in `topDown`.
struct Layout {
    int width = 0;
    int height = 0; // rows
    bool topDown = false;
    int bits = 0;
    int compression = 0;
    qint64 paletteAt = 0;
    int paletteEntrySize = 4;
    int paletteLength = 0;
    qint64 pixelsAt = 0;
};

// Header offsets used: the pixel offset at 10; in the core header, 16-bit width, height and bits
// at 18, 20 and 24; in longer headers, 32-bit width at 18, signed height at 22, bits at 28,
// compression at 30 and colours used at 46. The palette follows the info header directly.
Layout readLayout(const QByteArray& head, const QString& path) {
    Layout l;
    const quint32 headerSize = u32(head, fileHeaderSize);
    const qint64 offset = u32(head, 10);
    l.paletteAt = fileHeaderSize + qint64(headerSize);
    // Core headers carry no compression or colour count, so the palette defaults to full length,
    // with 3-byte entries instead of 4.
    if (headerSize == coreHeaderSize) {
        l.width = int(u16(head, 18));
        l.height = int(u16(head, 20));
        l.bits = int(u16(head, 24));
        l.paletteEntrySize = 3;
    } else {
        // A negative height marks top-down rows; INT32_MIN is refused because negating it
        // overflows.
        const auto width = qint32(u32(head, 18));
        const auto height = qint32(u32(head, 22));
        if (width <= 0 || height == 0 || height == INT32_MIN)
            refuse(path, QStringLiteral("the bitmap's header gives no size"));
        l.width = width;
        l.height = height < 0 ? -height : height;
        l.topDown = height < 0;
        l.bits = int(u16(head, 28));
        l.compression = int(u32(head, 30));
        // Capping the count at 256 keeps the int conversion non-negative and within the largest
        // palette.
        l.paletteLength = int(std::min<quint32>(u32(head, 46), 256));
    }
    if (l.width <= 0 || l.height <= 0)
        refuse(path, QStringLiteral("the bitmap's header gives no size"));
    if ((l.compression == rle8 && l.bits != 8) || (l.compression == rle4 && l.bits != 4) ||
        (l.bits != 1 && l.bits != 4 && l.bits != 8))
        refuse(path, QStringLiteral("the bitmap's header is inconsistent"));
    // 2, 16 or 256 entries; a count of zero or one above the depth means the full palette.
    const int fullPalette = 1 << l.bits;
    if (l.paletteLength == 0 || l.paletteLength > fullPalette)
        l.paletteLength = fullPalette;
    // Writers of the old header often stored only the colours they used: the pixels' offset
    // tells how many entries there are.
    const qint64 paletteEnd = l.paletteAt + qint64(l.paletteLength) * l.paletteEntrySize;
    // Example: a core 8-bit file has paletteAt 26 and a full palette ending at 26 + 256 * 3 = 794;
    // with pixel offset 74 it gets (74 - 26) / 3 = 16 entries.
    if (offset > l.paletteAt && offset < paletteEnd)
        l.paletteLength = int((offset - l.paletteAt) / l.paletteEntrySize);
    // An offset pointing before the palette's start is ignored, and the pixels are taken to follow
    // the palette.
    l.pixelsAt =
        offset >= l.paletteAt ? offset : l.paletteAt + qint64(l.paletteLength) * l.paletteEntrySize;
    return l;
}

// The most bytes the pixels of a well-formed file can take: an absolute run of one pixel costs
// two bytes, and each row may end with a code and a pad.
qint64 pixelBytesBound(const Layout& l) {
    // Rows are padded to 4 bytes: width 10 at 4 bits gives (40 + 31) / 32 * 4 = 8 bytes per row.
    if (l.compression == 0)
        return (qint64(l.width) * l.bits + 31) / 32 * 4 * l.height;
    // Example: width 10, height 2 gives 40 + 8 + 4 = 52 bytes, the last 4 allowing for the
    // end-of-bitmap code.
    return qint64(l.width) * l.height * 2 + qint64(l.height) * 4 + 4;
}

// Keeps a reference to the Layout, which must outlive the canvas.
class Canvas {
public:
    Canvas(const Layout& l, QList<QRgb> palette) : m_layout(l), m_palette(std::move(palette)) {
        m_image = QImage(l.width, l.height, QImage::Format_RGB32);
        // Opaque black, so every pixel the decoder never sets stays black.
        m_image.fill(0xff000000u);
    }

    // Sets pixel x of stored row `row` (0 is the first row in the file); outside is ignored.
    void set(qint64 x, qint64 row, int index) {
        // Bounds are checked here so that the decoders need not check them; deltas and over-long
        // runs can point outside the picture.
        if (x < 0 || x >= m_layout.width || row < 0 || row >= m_layout.height)
            return;
        // Bottom-up files store the lowest image row first: stored row 0 lands on y = height - 1.
        const int y = int(m_layout.topDown ? row : m_layout.height - 1 - row);
        // Indices past a short palette are drawn black.
        const QRgb colour = index < m_palette.size() ? m_palette[index] : 0xff000000u;
        reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = colour;
    }

    // Moves the image out; the canvas is left holding a null image.
    QImage take() { return std::move(m_image); }

private:
    const Layout& m_layout;
    QList<QRgb> m_palette;
    QImage m_image;
};

void decodeRows(const QByteArray& data, const Layout& l, Canvas& canvas, const QString& path) {
    // The check demands a full stride for every row but the last, which needs only its pixel
    // bytes. Example: width 10 at 4 bits and height 3 needs 8 * 2 + 5 = 21 bytes. This is what
    // keeps every `at` in the loop below in range.
    const qint64 stride = (qint64(l.width) * l.bits + 31) / 32 * 4;
    if (data.size() < stride * (l.height - 1) + (qint64(l.width) * l.bits + 7) / 8)
        refuse(path, QStringLiteral("the bitmap ends before its last row"));
    // 8, 2 or 1 pixels per byte; the mask keeps one pixel's bits.
    const int perByte = 8 / l.bits;
    const int mask = (1 << l.bits) - 1;
    for (qint64 row = 0; row < l.height; ++row)
        for (qint64 x = 0; x < l.width; ++x) {
            const qint64 at = row * stride + x / perByte;
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 2 shifts by 4 and x = 3
            // shifts by 0.
            const int shift = 8 - l.bits * int(x % perByte + 1);
            canvas.set(x, row, quint8(data[at]) >> shift & mask);
        }
}

// Run-length codes: (count, colour) repeats a colour (in RLE4 two colours alternate); (0, 0)
// ends a row, (0, 1) the bitmap, (0, 2, dx, dy) moves on; (0, n) starts n literal pixels,
// padded to an even number of bytes.
void decodeRuns(const QByteArray& data, const Layout& l, Canvas& canvas) {
    const bool nibbles = l.compression == rle4;
    qint64 x = 0, row = 0, at = 0;
    // In a run, even pixels take the high nibble and odd pixels the low one.
    const auto nibble = [&](int value, qint64 k) { return k % 2 == 0 ? value >> 4 : value & 15; };
    // Running out of data or rows ends decoding without an error; the pixels not reached stay
    // black.
    while (at + 2 <= data.size() && row < l.height) {
        const int first = quint8(data[at]), second = quint8(data[at + 1]);
        at += 2;
        if (first > 0) {
            // A run longer than the rest of the row is cut off at the row's end, not wrapped.
            for (qint64 k = 0; k < first && x < l.width; ++k, ++x)
                canvas.set(x, row, nibbles ? nibble(second, k) : second);
            continue;
        }
        if (second == 0) {
            x = 0, ++row;
        } else if (second == 1) {
            return;
        } else if (second == 2) {
            // A delta cut short ends decoding.
            if (at + 2 > data.size())
                return;
            // Moves right by dx and on by dy stored rows; positions past the edges are dropped by
            // the canvas.
            x += quint8(data[at]);
            row += quint8(data[at + 1]);
            at += 2;
        } else {
            // n literal pixels take n bytes, or (n + 1) / 2 bytes in RLE4, padded to even: RLE4
            // with n = 5 takes 3 bytes and advances 4; RLE8 with n = 3 advances 4.
            const qint64 bytes = nibbles ? (second + 1) / 2 : second;
            for (qint64 k = 0; k < second && at + (nibbles ? k / 2 : k) < data.size(); ++k, ++x) {
                const int value = quint8(data[at + (nibbles ? k / 2 : k)]);
                canvas.set(x, row, nibbles ? nibble(value, k) : value);
            }
            at += bytes + bytes % 2;
        }
    }
}

// Bit-field compression codes, which checkBitmapHeader accepts alongside uncompressed data.
constexpr int bitFields = 3;
constexpr int alphaBitFields = 6;

} // namespace

// Takes every core-header bitmap of 8 bits or fewer, and RLE bitmaps whose info header is 40 to
// 124 bytes long; everything else is left to Qt.
bool isOldBitmap(const QByteArray& head) {
    if (!head.startsWith("BM") || head.size() < fileHeaderSize + coreHeaderSize)
        return false;
    const quint32 headerSize = u32(head, fileHeaderSize);
    if (headerSize == coreHeaderSize)
        return u16(head, 24) <= 8;
    const quint32 compression = u32(head, 30);
    return headerSize >= 40 && headerSize <= 124 && (compression == rle8 || compression == rle4);
}

QImage readOldBitmap(QIODevice& file, const QString& path) {
    // The file header plus a 40-byte info header, which reaches the colour count at 46. Peeking
    // consumes nothing, so the read below starts where `head` did and header offsets index it
    // directly.
    const QByteArray head = file.peek(fileHeaderSize + 40);
    const Layout l = readLayout(head, path);
    // Throws before any pixel memory is allocated.
    checkPictureBudget(path, QSize(l.width, l.height), QImage::Format_RGB32);
    if (l.pixelsAt > file.size())
        refuse(path, QStringLiteral("the bitmap ends before its pixels"));
    // Reads no further than the largest palette could reach (256 four-byte entries), so a large
    // pixel offset does not pull in the gap before the pixels.
    const QByteArray start = file.read(std::min<qint64>(l.pixelsAt, l.paletteAt + 256 * 4));
    QList<QRgb> palette;
    for (int i = 0; i < l.paletteLength; ++i) {
        const qint64 at = l.paletteAt + qint64(i) * l.paletteEntrySize;
        // A palette cut short by the file stops here; indices past its end are drawn black.
        if (at + 3 > start.size())
            break;
        // Entries are stored blue, green, red.
        palette << qRgb(quint8(start[at + 2]), quint8(start[at + 1]), quint8(start[at]));
    }
    // Only what the pixels can need is read, however long the file.
    if (!file.seek(l.pixelsAt))
        refuse(path, QStringLiteral("the bitmap ends before its pixels"));
    // A short read is accepted here: run decoding stops when the data runs out, and decodeRows
    // checks its own length.
    const QByteArray pixels = file.read(pixelBytesBound(l));
    if (pixels.isEmpty())
        refuse(path, QStringLiteral("the bitmap ends before its pixels"));
    Canvas canvas(l, palette);
    if (l.compression == 0)
        decodeRows(pixels, l, canvas, path);
    else
        decodeRuns(pixels, l, canvas);
    return canvas.take();
}

// Only the header and the file's size are judged; no pixels are read.
QSize checkBitmapHeader(const QByteArray& head, qint64 fileSize, const QString& path) {
    if (!head.startsWith("BM") || head.size() < fileHeaderSize + coreHeaderSize)
        refuse(path, QStringLiteral("the bitmap is cut short before its header"));
    const quint32 headerSize = u32(head, fileHeaderSize);
    // Every value is widened to 64 bits as it is read, and the size is bounded before any
    // product is taken: no header can overflow the arithmetic below.
    qint64 width = 0, height = 0, bits = 0;
    if (headerSize == coreHeaderSize) {
        // Core-header fields are unsigned 16-bit, so they can be 0 but not negative.
        width = u16(head, 18), height = u16(head, 20), bits = u16(head, 24);
    } else {
        const quint32 compression = u32(head, 30);
        if (headerSize < 40 || headerSize > 124)
            refuse(path, QStringLiteral("the bitmap's header is of no kind the game reads"));
        // Only uncompressed data and the two bit-field codes are accepted.
        if (compression != 0 && compression != bitFields && compression != alphaBitFields)
            refuse(path, QStringLiteral("the bitmap's compression is of no kind the game reads"));
        // Sign-extended to 64 bits before negating, so even INT32_MIN becomes a positive height.
        width = qint64(qint32(u32(head, 18)));
        height = qint64(qint32(u32(head, 22)));
        height = height < 0 ? -height : height;
        bits = u16(head, 28);
    }
    if (width <= 0 || height <= 0)
        refuse(path, QStringLiteral("the bitmap's header gives no size"));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        refuse(path, QStringLiteral("the bitmap's header is inconsistent"));
    // Sides are clamped to fit QSize's int; the budget check then refuses the clamped size.
    const QSize size(int(std::min<qint64>(width, INT_MAX)), int(std::min<qint64>(height, INT_MAX)));
    // The format chosen matches the depth Qt's decoder will produce, so the budget estimates the
    // real allocation.
    checkPictureBudget(path, size,
                       bits == 1   ? QImage::Format_Mono
                       : bits <= 8 ? QImage::Format_Indexed8
                                   : QImage::Format_RGB32);
    // Within the budget both sides are at most 16384 pixels: the products fit easily.
    const qint64 stride = (width * bits + 31) / 32 * 4;
    // Example: pixel offset 54 and 50 rows of 300 bytes end at 54 + 15000 = 15054.
    const qint64 end = qint64(u32(head, 10)) + stride * height;
    if (end > fileSize)
        refuse(path, QStringLiteral("the bitmap's %1 rows need %2 bytes; the file has %3")
                         .arg(height)
                         .arg(end)
                         .arg(fileSize));
    return size;
}

} // namespace dustmire
