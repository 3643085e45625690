// The PNG decoder against libpng, on the same bytes: whatever both read must be the same pixels,
// and nothing may crash, leak or read out of bounds; the two ways of inflating (at once, row by
// row) must agree. The first byte's second bit builds a well-formed PNG around the
// rest (a header of five bytes, then the filtered rows, compressed here), so that the rows'
// filters and pixels are fuzzed past the CRCs and the deflate stream; otherwise the rest is the
// file, its chunks' CRCs made right so that the fuzzer's changes reach the chunks' contents. A
// decoder that says it can no longer fail must not fail.
#include "packfiles/libpng_reference.h"
#include "packfiles/png_files.h"
#include "packfiles/png_writers.h"
#include "pixels/decoded_rows.h"
#include "runtime/run_time_error.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

namespace testing = dustmire::testing;

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Every chunk's CRC made right, as far as the chunks' lengths lead.
QByteArray withRightCrcs(QByteArray png) {
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = quint32(quint8(png[at])) << 24 | quint32(quint8(png[at + 1])) << 16 |
                               quint32(quint8(png[at + 2])) << 8 | quint32(quint8(png[at + 3]));
        if (length > quint32(png.size() - at - 12))
            break;
        const quint32 crc = testing::crc32Of(png.constData() + at + 4, qsizetype(length) + 4);
        png.replace(at + 8 + qsizetype(length), 4, testing::bigEndian32(crc));
        at += 12 + qsizetype(length);
    }
    return png;
}

// A PNG built around filtered rows: width and height up to 64, any colour type and depth (the
// ones no PNG has too), interlaced or not, a palette of up to 256 entries and a tRNS.
QByteArray built(const QByteArray& input) {
    if (input.size() < 5)
        return {};
    const auto at = [&](int i) { return quint8(input[i]); };
    QByteArray header = testing::bigEndian32(at(0) % 64 + 1) + testing::bigEndian32(at(1) % 64 + 1);
    header += char(at(2) % 17);
    header += char(at(3) % 7);
    header += '\0';
    header += '\0';
    header += char(at(4) % 2);
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + testing::pngChunk("IHDR", header);
    const QByteArray rest = input.mid(5);
    const int entries = rest.isEmpty() ? 0 : quint8(rest[0]) % 8;
    if (entries > 0)
        png += testing::pngChunk("PLTE", rest.mid(1, 3 * entries * 32));
    const int trns = rest.size() < 2 ? 0 : quint8(rest[1]) % 8;
    if (trns > 0)
        png += testing::pngChunk("tRNS", rest.mid(2, trns));
    return png + testing::pngChunk("IDAT", qCompress(rest.mid(2 + trns)).mid(4)) +
           testing::pngChunk("IEND", {});
}

// The game's decoding of the bytes one way or the other, telling its rows as the game's reading
// has them told; a null image when it refuses them. A decoder that has settled (the game then
// shows the fight with the sheet still to come) may not fail after it.
QImage ours(const QByteArray& png, bool rowByRow) {
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    bool settled = false;
    dustmire::DecodedRows rows;
    rows.whenSettled([&settled] { settled = true; });
    try {
        const QImage image = dustmire::readPng(buffer, QStringLiteral("sheet.png"), -1,
                                               rowByRow ? 0 : dustmire::pngWholeInflateMax, &rows);
        check(image.format() == QImage::Format_RGB32);
        return image;
    } catch (const dustmire::RunTimeError& error) {
        check(!settled);
        check(error.number() == dustmire::ErrorNumber::InvalidPicture ||
              error.number() == dustmire::ErrorNumber::OutOfMemory);
        return QImage();
    }
}

bool samePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (!std::equal(reinterpret_cast<const QRgb*>(a.constScanLine(y)),
                        reinterpret_cast<const QRgb*>(a.constScanLine(y)) + a.width(),
                        reinterpret_cast<const QRgb*>(b.constScanLine(y))))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QByteArray png = (data[0] & 2) != 0 ? built(input) : withRightCrcs(input);
    // Both ways of inflating read the same pictures and refuse the same; what libpng reads too
    // is libpng's pixels.
    const QImage atOnce = ours(png, false);
    const QImage byRows = ours(png, true);
    check(atOnce.isNull() == byRows.isNull());
    check(atOnce.isNull() || samePixels(atOnce, byRows));
    if (!atOnce.isNull())
        if (const std::optional<QImage> reference = dustmire::testing::decodeWithLibpng(png))
            check(samePixels(atOnce, *reference));
    return 0;
}
