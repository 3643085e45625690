// The picture gate: one decoder for each kind on the game's list, chosen by content; every other
// kind refused by name; PNG through libpng with its limits; the header scans before Qt decodes.
#include "packfiles/picture_kinds.h"
#include "packfiles/pictures.h"
#include "packfiles/png_writers.h"

#include "runtime/run_time_error.h"
#include "temp_folder.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <climits>
#include <functional>

namespace dustmire {
namespace {

using testing::TempCurrentFolder;

// Opaque black. Transparent pixels must end up exactly this value, so a near-black colour cannot
// stand in for it.
constexpr QRgb black = 0xff000000;

// Encodes the image into memory with Qt's writer for the given format. A failed save is recorded
// as a test failure, and whatever bytes were written are still returned.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// An interlaced 16-bit grey-and-alpha PNG, written pass by pass (Qt writes no interlaced PNG).
QByteArray interlacedGreyAlpha16(int width, int height,
                                 const std::function<std::pair<int, int>(int, int)>& pixel) {
    // Each row is the first column, first row, column step and row step of one of the seven Adam7
    // passes of PNG interlacing.
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray raw;
    for (const auto& p : passes) {
        // A pass that holds no pixels of a small picture must add no rows, not even filter bytes,
        // or the data would not match what the decoder expects.
        if (p[0] >= width || p[1] >= height)
            continue;
        for (int y = p[1]; y < height; y += p[3]) {
            // Every row of every pass starts with filter type 0, so the samples are stored as they
            // are.
            raw += '\0';
            for (int x = p[0]; x < width; x += p[2]) {
                const auto [grey, alpha] = pixel(x, y);
                // Each pixel is four bytes: a 16-bit grey sample, then a 16-bit alpha sample, each
                // with its high byte first.
                raw += char(grey >> 8), raw += char(grey & 0xff);
                raw += char(alpha >> 8), raw += char(alpha & 0xff);
            }
        }
    }
    QByteArray header =
        testing::bigEndian32(quint32(width)) + testing::bigEndian32(quint32(height));
    // The IHDR fields after width and height: bit depth 16, colour type 4 (grey with alpha),
    // compression 0, filter 0, and interlace method 1.
    header += char(16), header += char(4), header += '\0', header += '\0', header += char(1);
    // qCompress puts a four-byte length in front of its zlib stream. mid(4) drops that length,
    // leaving the plain zlib stream that IDAT carries.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + testing::pngChunk("IHDR", header) +
           testing::pngChunk("IDAT", qCompress(raw).mid(4)) + testing::pngChunk("IEND", {});
}

// What the game makes of a picture: alpha laid over black, opaque.
QImage overBlack(const QImage& image) {
    // In premultiplied form each colour channel is already multiplied by alpha, which is the
    // colour laid over black. Forcing alpha to 255 keeps those channels, so 0x800000ff becomes
    // 0xff000080.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, out.pixel(x, y) | 0xff000000u);
    return out.convertToFormat(QImage::Format_RGB32);
}

// Checks that every pixel is opaque, that each channel is within the tolerance, and that a pixel
// is exactly black only where the reference is black. An ASSERT in this void helper ends the
// helper at the first bad pixel, not the whole test.
void expectClose(const Surface& got, const QImage& expected, int tolerance) {
    ASSERT_EQ(got.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = got.pixel(x, y), b = expected.pixel(x, y);
            ASSERT_EQ(qAlpha(a), 255);
            ASSERT_NEAR(qRed(a), qRed(b), tolerance) << x << ", " << y;
            ASSERT_NEAR(qGreen(a), qGreen(b), tolerance) << x << ", " << y;
            ASSERT_NEAR(qBlue(a), qBlue(b), tolerance) << x << ", " << y;
            ASSERT_EQ(a == black, b == black) << x << ", " << y;
        }
}

// Same pattern as opponentError: returns the error thrown by loadPicture, and otherwise records a
// failure and still returns a RunTimeError.
RunTimeError loadError(const QString& path) {
    try {
        loadPicture(path);
    } catch (const RunTimeError& error) {
        return error;
    }
    ADD_FAILURE() << "no error for " << path.toStdString();
    return RunTimeError(ErrorNumber::InvalidCall);
}

// ru_maxrss is the process's peak resident size, reported in kilobytes on Linux. Because it is a
// peak, a difference of two readings shows only growth beyond any earlier peak.
long peakMemoryKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Every PNG colour type and depth, through libpng, gives the pixels Qt's own decoder gives laid
// over black (within one step where 16 bits are scaled to 8).
TEST(PictureGate, DecodesEveryKindOfPngAsQtDoesLaidOverBlack) {
    TempCurrentFolder folder;
    QImage rgba(7, 5, QImage::Format_ARGB32);
    QImage deep(7, 5, QImage::Format_RGBA64);
    QImage grey(9, 3, QImage::Format_Grayscale8);
    QImage grey16(9, 3, QImage::Format_Grayscale16);
    QImage palette(6, 4, QImage::Format_Indexed8);
    // The palette includes a fully transparent entry and a half-transparent one, so both
    // transparency paths are covered.
    palette.setColorTable({0x00000000, 0xffc02010, 0x8020c040, 0xff3040e0});
    QImage mono(13, 2, QImage::Format_Mono);
    mono.setColorTable({0xff000000, 0xffffffff});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            rgba.setPixel(x, y, qRgba(x * 36, y * 60, 200, (x * 40 + y * 13) % 256));
            // Alpha is x * 9362, so column 0 is fully transparent and the alpha rises across the
            // row.
            deep.setPixelColor(x, y, QColor::fromRgba64(x * 9000, y * 12000, 40000, x * 9362));
        }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x) {
            grey.setPixel(x, y, qRgb(x * 28, x * 28, x * 28));
            grey16.setPixelColor(x, y, QColor::fromRgba64(x * 7000, x * 7000, x * 7000));
        }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            palette.setPixel(x, y, uint((x + y) % 4));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 13; ++x)
            mono.setPixel(x, y, uint((x + y) % 3 == 0));
    // 11 x 9 is large enough for every one of the seven passes to hold pixels. Every third
    // diagonal is fully transparent and must come out black.
    const auto interlaced = interlacedGreyAlpha16(11, 9, [](int x, int y) {
        return std::pair{x * 5000 + y * 300, (x + y) % 3 == 0 ? 0 : 65535 - y * 4000};
    });
    const struct {
        const char* name;
        QByteArray bytes;
        int tolerance;
    } pictures[] = {
        {"rgba.png", encoded(rgba, "png"), 1},       {"deep.png", encoded(deep, "png"), 1},
        {"grey.png", encoded(grey, "png"), 0},       {"grey16.png", encoded(grey16, "png"), 1},
        {"palette.png", encoded(palette, "png"), 1}, {"mono.png", encoded(mono, "png"), 0},
        {"interlaced.png", interlaced, 1},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        folder.write(picture.name, picture.bytes);
        // The reference is Qt's own decoding of the same bytes, laid over black in the same way
        // the game lays pictures.
        const QImage reference = QImage::fromData(picture.bytes, "png");
        ASSERT_FALSE(reference.isNull());
        expectClose(loadPicture(picture.name), overBlack(reference), picture.tolerance);
    }
}

// A PNG's text chunks are skipped unread: 60 of them that would inflate to 468 MB cost nothing.
TEST(PictureGate, SkipsAPngsTextChunksUnread) {
    TempCurrentFolder folder;
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(0xff336699);
    const QByteArray plain = encoded(image, "png");
    const QByteArray text = testing::pngChunk(
        "zTXt", QByteArray("Comment\0\0", 9) + qCompress(QByteArray(7800000, ' '), 9).mid(4));
    QByteArray chunks;
    for (int i = 0; i < 60; ++i)
        chunks += text;
    // The first 33 bytes are the 8-byte signature plus the 25-byte IHDR chunk (4 length, 4 type,
    // 13 data, 4 CRC). The text chunks therefore sit between IHDR and the image data.
    folder.write("talkative.png", plain.left(33) + chunks + plain.mid(33));
    const long before = peakMemoryKilobytes();
    const Surface surface = loadPicture("talkative.png");
    // Inflating even one of these chunks would take about 7.4 MB, so staying under 8 MB of new
    // peak shows they were skipped.
    EXPECT_LT(peakMemoryKilobytes() - before, 8 * 1024);
    ASSERT_EQ(surface.size(), QSize(8, 4));
    EXPECT_EQ(surface.pixel(7, 3), 0xff336699);
}

TEST(PictureGate, RefusesAPngCutShortOrDamagedNamingIt) {
    TempCurrentFolder folder;
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(0xff336699);
    const QByteArray bytes = encoded(image, "png");
    QByteArray badCrc = bytes;
    // indexOf gives the start of the chunk type. The data begins 4 bytes later, so +6 lands on the
    // third byte of the compressed data, and changing it breaks the chunk's CRC.
    const qsizetype data = badCrc.indexOf("IDAT") + 6;
    badCrc[data] = char(badCrc[data] ^ 0x55); // inside the picture's data
    const std::pair<const char*, QByteArray> files[] = {
        {"cut.png", bytes.left(bytes.size() - 20)},
        {"header.png", bytes.left(30)},
        {"crc.png", badCrc},
        {"nosize.png", bytes.left(16) + QByteArray(8, '\0') + bytes.mid(24)},
    };
    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name);
        folder.write(name, content);
        const RunTimeError error = loadError(name);
        EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
        EXPECT_EQ(error.place().file, name);
        // Every refusal must explain itself in its detail, not just give a number.
        EXPECT_FALSE(error.detail().isEmpty());
    }
}

// The kind is told by the first bytes alone; kinds off the list are refused by name, whatever
// the file is called, and kinds on it load under any name.
TEST(PictureGate, RefusesEveryKindOffTheListByWhatItLooksLike) {
    TempCurrentFolder folder;
    const std::pair<const char*, QByteArray> foreign[] = {
        {"sheet.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>"},
        {"sheet.bmp", "<?xml version='1.0'?><svg width='4' height='4'/>"},
        {"sheet.svgz", QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + QByteArray(40, 'x')},
        {"sheet.tif", QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(40, '\0')},
        {"sheet.webp", QByteArray("RIFF\x30\0\0\0WEBPVP8 ", 16) + QByteArray(40, '\0')},
        {"sheet.xpm", "/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #ff0000\", \"a\"};"},
        {"sheet.pbm", "P1\n1 1\n1\n"},
    };
    for (const auto& [name, bytes] : foreign) {
        SCOPED_TRACE(name);
        folder.write(name, bytes);
        const RunTimeError error = loadError(name);
        EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
        EXPECT_EQ(error.place().file, name);
        EXPECT_TRUE(error.detail().contains("the game reads bitmaps, PNG, JPEG, GIF, icons"))
            << error.detail().toStdString();
    }
    // pictureKind finds none of the listed kinds in SVG text. foreignPictureKind is what names the
    // unlisted kind for the message.
    EXPECT_EQ(pictureKind(foreign[0].second), PictureKind::None);
    EXPECT_EQ(foreignPictureKind(foreign[2].second).contains("SVGZ"), true);
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(0xff102030);
    // A PNG named .svg is read as PNG, because the first bytes decide the kind.
    folder.write("really-a-png.svg", encoded(image.convertToFormat(QImage::Format_ARGB32), "png"));
    EXPECT_EQ(loadPicture("really-a-png.svg").pixel(2, 1), 0xff102030);
}

TEST(PictureGate, ReadsIconsAndCursorsWithABitmapOrAPngInside) {
    TempCurrentFolder folder;
    QImage picture(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, qRgba(x * 50, y * 80, 90, x == 0 ? 0 : 255));
    const QByteArray ico = encoded(picture, "ico");
    QByteArray cursor = ico;
    // Byte 2 holds the file's type field; 2 is the value used for a cursor.
    cursor[2] = 2; // the type of a cursor file
    const QByteArray png = encoded(picture, "png");
    // A hand-built icon whose single entry holds a PNG rather than a bitmap: a 6-byte header of
    // reserved, type 1 and count 1, followed by one 16-byte directory entry.
    QByteArray pngIcon("\0\0\1\0\1\0", 6);
    // Width 5, height 3, no palette count, reserved 0, 1 plane and 32 bits per pixel.
    pngIcon += QByteArray("\5\3\0\0\1\0\x20\0", 8);
    // The image size and then its offset, each four bytes with the low byte first. The offset is
    // 22 because the PNG follows the 6-byte header and the 16-byte entry.
    for (quint32 value : {quint32(png.size()), quint32(22)})
        for (int i = 0; i < 4; ++i)
            pngIcon += char((value >> (8 * i)) & 0xff);
    pngIcon += png;
    for (const auto& [name, bytes] : {std::pair{"sprite.ico", ico}, std::pair{"sprite.cur", cursor},
                                      std::pair{"png-inside.ico", pngIcon}}) {
        SCOPED_TRACE(name);
        folder.write(name, bytes);
        expectClose(loadPicture(name), overBlack(picture), 1);
    }
    // A bitmap inside whose header claims a huge size is refused from that header.
    QByteArray huge = ico;
    // Bytes 18 and 19 are the low half of the offset stored in the first directory entry: 6 header
    // bytes plus 12 bytes into the entry.
    const int at = int(quint8(ico[18]) | quint8(ico[19]) << 8);
    // At 4 bytes into the bitmap header come its width and height. Both are set to 32767, and the
    // stored height counts the picture and its mask, so the reader reports 32767 x 16383.
    huge.replace(at + 4, 8, QByteArray("\xff\x7f\0\0\xff\x7f\0\0", 8));
    folder.write("huge.ico", huge);
    const RunTimeError error = loadError("huge.ico");
    EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
    // The refusal names the claimed size, which shows it was decided from the header before any
    // pixels were decoded.
    EXPECT_TRUE(error.detail().contains("32767 x 16383")) << error.detail().toStdString();
}

// A JPEG's application data and comments, which its decoder keeps in memory, are capped; a
// progressive JPEG's coefficients count in the budget.
TEST(PictureGate, JudgesAJpegsMarkersBeforeQtDecodesIt) {
    TempCurrentFolder folder;
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(0xff808080);
    const QByteArray jpeg = encoded(picture, "jpeg");
    QByteArray comments;
    // Each comment segment has a length of 0xFFFF, which counts its own two length bytes, so 65533
    // bytes follow. Seventeen segments make 1,114,095 bytes, more than 1024 KB.
    const QByteArray comment = QByteArray("\xff\xfe\xff\xff", 4) + QByteArray(65533, 'c');
    for (int i = 0; i < 17; ++i)
        comments += comment;
    // The segments are inserted right after the two-byte start marker, ahead of everything else in
    // the file.
    folder.write("chatty.jpg", jpeg.left(2) + comments + jpeg.mid(2));
    const RunTimeError error = loadError("chatty.jpg");
    EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
    EXPECT_TRUE(error.detail().contains("1024 KB")) << error.detail().toStdString();
    // Fifteen segments are 983,025 bytes, under the 1,048,576-byte cap, so the same picture loads.
    folder.write("fifteen.jpg", jpeg.left(2) + comments.left(15 * comment.size()) + jpeg.mid(2));
    EXPECT_EQ(loadPicture("fifteen.jpg").size(), QSize(16, 8));

    // A progressive frame header claiming 4000 x 4000 pixels of three components: 64 MB of
    // pixels alone would fit, with 96 MB of coefficients they do not.
    QByteArray progressive("\xff\xd8", 2);
    progressive +=
        QByteArray("\xff\xc2\0\x11\x08\x0f\xa0\x0f\xa0\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 19);
    progressive += QByteArray("\xff\xd9", 2);
    const HeaderScan scan = scanJpeg(progressive);
    EXPECT_EQ(scan.size, QSize(4000, 4000));
    // The working figure is the scan's count for the coefficients, two bytes per sample of each of
    // the three components: 4000 × 4000 × 3 × 2 = 96,000,000 bytes.
    EXPECT_EQ(scan.working, qint64(4000) * 4000 * 3 * 2);
    folder.write("progressive.jpg", progressive);
    // This file has only a frame header, so the refusal must come from the header scan.
    const RunTimeError big = loadError("progressive.jpg");
    EXPECT_TRUE(big.detail().contains("4000 x 4000")) << big.detail().toStdString();
}

TEST(PictureGate, AGifsFirstPictureGrowsItsScreenInTheBudget) {
    QByteArray gif("GIF89a", 6);
    gif += QByteArray("\x10\0\x10\0\0\0\0", 7);       // a 16 x 16 screen, no colour table
    gif += QByteArray("\x21\xf9\x04\x0c\0\0\0\0", 8); // restore under it
    gif += QByteArray("\x21\xfe\x03"
                      "abc\0",
                      7); // a comment
    gif += QByteArray("\x2c\x05\0\x06\0\xa0\x0f\x10\0\0\x02\x02\x4c\x01\0\x3b", 16);
    const HeaderScan scan = scanGif(gif);
    EXPECT_TRUE(scan.refusal.isEmpty()) << scan.refusal.toStdString();
    // The first picture reaches beyond the 16 x 16 screen, so the scanned size grows to cover it:
    // 5 + 4000 wide and 22 high.
    EXPECT_EQ(scan.size, QSize(5 + 4000, 22));
    // The expected working bytes are 4000 × 16 × 4 = 256,000.
    EXPECT_EQ(scan.working, qint64(4000) * 16 * 4);
    // Cut after 30 bytes, the header stream ends before it is complete, and the scan refuses it
    // instead of guessing.
    EXPECT_FALSE(scanGif(gif.left(30)).refusal.isEmpty());
}

// Found by fuzzing: a GIF without a colour table whose pixels index past it, which Qt's decoder
// leaves with a zero alpha byte in an RGB32 picture. Every pixel of a surface is opaque.
TEST(PictureGate, EveryPixelOfASheetIsOpaqueWhateverTheDecoderLeft) {
    TempCurrentFolder folder;
    folder.write("empty-table.gif",
                 QByteArray("GIF89a\x05\0\x08\0\0\x01\0\x2c\0\0\0\0\x05\0\x02\0\0\x02\x06"
                            "\x44\xa8\x30\xa1\xc4\xa1\0\x3b",
                            33));
    const Surface surface = loadPicture("empty-table.gif");
    ASSERT_EQ(surface.size(), QSize(5, 8));
    for (int y = 0; y < 8; ++y) {
        // The test reads the stored words of each scan line directly, so it checks the alpha byte
        // as it sits in memory.
        const auto* line = reinterpret_cast<const QRgb*>(surface.image().constScanLine(y));
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(qAlpha(line[x]), 255) << x << ", " << y;
    }
}

// Bitmap headers with the extreme sizes a signed reader can meet are refused from the header,
// whichever reader takes them, with no arithmetic overflowing (the sanitizer build checks).
TEST(PictureGate, RefusesTheWorstBitmapHeaders) {
    TempCurrentFolder folder;
    // Builds a 14-byte file header and a 40-byte info header in the Windows bitmap layout,
    // followed by 32 bytes of 0x01. The total size, the image size and the colour count are all
    // set to 0xffffffff.
    auto header = [](quint32 width, quint32 height, int bits, quint32 compression,
                     quint32 offset = 54) {
        QByteArray out("BM", 2);
        auto put = [&](quint32 value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out += char((value >> (8 * i)) & 0xff);
        };
        put(0xffffffffu, 4), put(0, 4), put(offset, 4), put(40, 4), put(width, 4), put(height, 4);
        put(1, 2), put(quint32(bits), 2), put(compression, 4), put(0xffffffffu, 4);
        put(0, 4), put(0, 4), put(0xffffffffu, 4), put(0, 4);
        return out + QByteArray(32, '\x01');
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } headers[] = {
        {"widest-lowest.bmp", header(0x7fffffffu, 0x80000000u, 32, 0)},
        {"widest-tallest.bmp", header(0x7fffffffu, 0x7fffffffu, 32, 3)},
        {"negative-width.bmp", header(0x80000000u, 1, 24, 0)},
        {"rle-widest.bmp", header(0x7fffffffu, 0x7fffffffu, 8, 1)},
        {"rle-lowest.bmp", header(0x7fffffffu, 0x80000000u, 4, 2)},
        {"offset-at-the-end.bmp", header(16, 16, 24, 0, 0xffffffffu)},
        {"rle-offset-at-the-end.bmp", header(16, 16, 8, 1, 0xffffffffu)},
        {"zero-bits.bmp", header(16, 16, 0, 0)},
        {"jpeg-inside.bmp", header(16, 16, 24, 4)},
    };
    for (const auto& h : headers) {
        SCOPED_TRACE(h.name);
        folder.write(h.name, h.bytes);
        const RunTimeError error = loadError(h.name);
        EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
        EXPECT_EQ(error.place().file, h.name);
    }
}

} // namespace
} // namespace dustmire
