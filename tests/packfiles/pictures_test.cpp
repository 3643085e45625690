// Loading picture files: every format the game reads, transparency to black, and the refusals.
#include "packfiles/pictures.h"
#include "packfiles/png_writers.h"

#include "runtime/run_time_error.h"
#include "temp_folder.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <vector>

namespace dustmire {
namespace {

using testing::TempCurrentFolder;

// Opaque black, which is the sheet's background and also the colour every transparent pixel must
// become.
constexpr QRgb black = 0xff000000;

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// The bits per pixel a Windows bitmap declares in its header.
int bmpBitCount(const QByteArray& bmp) {
    // The bit count is two bytes, low byte first, 14 bytes into the info header, which starts
    // after the 14-byte file header.
    return quint8(bmp[28]) | quint8(bmp[29]) << 8;
}

// A 6 x 4 sprite sheet in few colours: black background, a few opaque figures.
const QRgb sheetColours[] = {black, 0xffc02010, 0xff20c040, 0xff3040e0, 0xff010000, 0xffffffff};
int sheetIndex(int x, int y) {
    // The index is (x*3 + y*5) % 6, forced to 0 in columns 0 and 3. For example x=1, y=2 gives 13
    // % 6 = 1, and x=3 gives black. Index 4 is 0xff010000, one step off black, so it checks that
    // near-black stays itself.
    return (x * 3 + y * 5) % 6 * (x % 3 != 0); // every third column black
}

// Pads the palette with distinct unused colours up to the requested length. Qt's bitmap writer
// then picks the depth, which is checked against the expected one.
QImage indexedSheet(int colours) {
    QImage image(6, 4, QImage::Format_Indexed8);
    QList<QRgb> table(sheetColours, sheetColours + 6);
    while (table.size() < colours)
        table << qRgb(table.size(), 200, 100); // unused entries make the palette this long
    image.setColorTable(table);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y, uint(sheetIndex(x, y)));
    return image;
}

// Requires the exact sheet colours with no tolerance, because every depth here is lossless.
void expectSheet(const Surface& surface) {
    ASSERT_EQ(surface.width(), 6);
    ASSERT_EQ(surface.height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(surface.pixel(x, y), sheetColours[sheetIndex(x, y)]) << x << ", " << y;
}

// A GIF89a picture of at most four colours, one palette entry transparent through a Graphic
// Control Extension. Its LZW codes are 3 bits wide with a clear code before every two pixels,
// so the code table never outgrows 3 bits.
QByteArray gif(int width, int height, const QRgb (&palette)[4], const std::vector<int>& indices,
               int transparent) {
    QByteArray out("GIF89a");
    auto word = [&](int value) { out += char(value & 0xff), out += char(value >> 8); };
    word(width);
    word(height);
    out += char(0x91); // a global table of four colours
    out += '\0';       // background colour
    out += '\0';       // aspect ratio
    for (QRgb colour : palette)
        out += char(qRed(colour)), out += char(qGreen(colour)), out += char(qBlue(colour));
    // A Graphic Control Extension: block size 4, flags 1 (the transparency flag), zero delay, the
    // transparent index, and the block terminator.
    out += QByteArray("\x21\xf9\x04\x01\x00\x00", 6) + char(transparent) + '\0';
    out += '\x2c';
    word(0);
    word(0);
    word(width);
    word(height);
    out += '\0';
    out += '\x02'; // the smallest code size
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    auto code = [&](int value) {
        // Packs each 3-bit code in above the pending bits, least significant bit first, and writes
        // out a byte each time eight or more bits are pending.
        bits |= quint32(value) << count;
        for (count += 3; count >= 8; count -= 8, bits >>= 8)
            data += char(bits & 0xff);
    };
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0)
            code(4); // clear
        code(indices[i]);
    }
    code(5); // end of information
    // Writes out the last partial byte, whose unused high bits are zero.
    if (count > 0)
        data += char(bits & 0xff);
    // Image data is stored in sub-blocks of at most 255 bytes, each with its length in front. A
    // zero-length block ends the data, and 0x3b ends the file.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out += char(block.size()) + block;
    }
    out += '\0';
    out += '\x3b';
    return out;
}

// The headers of a 24-bit Windows bitmap of any claimed size, with no pixels after them.
QByteArray bmpHeaderOnly(int width, int height) {
    QByteArray out;
    auto put = [&](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xff);
    };
    out += "BM";
    put(54, 4); // file size: just the headers
    put(0, 4);
    put(54, 4); // pixels start after the headers
    put(40, 4);
    put(quint32(width), 4);
    put(quint32(height), 4);
    put(1, 2);  // planes
    put(24, 2); // bits per pixel
    put(0, 4);  // no compression
    put(0, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    return out;
}

long peakMemoryKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs the load and gives the error it throws, or fails the test when it throws none.
RunTimeError loadError(const QString& path) {
    try {
        loadPicture(path);
    } catch (const RunTimeError& error) {
        return error;
    }
    ADD_FAILURE() << "no error for " << path.toStdString();
    return RunTimeError(ErrorNumber::InvalidCall);
}

TEST(PictureLoading, ReadsWindowsBitmapsOfEveryDepth) {
    TempCurrentFolder folder;
    struct Depth {
        const char* file;
        QImage image;
        int bits;
    };
    QImage mono(6, 4, QImage::Format_Mono);
    mono.setColorTable({black, 0xffffffff});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            mono.setPixel(x, y, sheetColours[sheetIndex(x, y)] == 0xffffffff);
    const Depth depths[] = {
        {"true.bmp", indexedSheet(6).convertToFormat(QImage::Format_RGB888), 24},
        {"palette.bmp", indexedSheet(200), 8},
        {"sixteen.bmp", indexedSheet(16), 4},
    };
    for (const Depth& depth : depths) {
        SCOPED_TRACE(depth.file);
        const QByteArray bytes = encoded(depth.image, "bmp");
        // Asserting the depth the writer chose makes sure each case really covers the depth it is
        // named for.
        ASSERT_EQ(bmpBitCount(bytes), depth.bits);
        folder.write(depth.file, bytes);
        expectSheet(loadPicture(depth.file));
    }
    const QByteArray monoBytes = encoded(mono, "bmp");
    ASSERT_EQ(bmpBitCount(monoBytes), 1);
    folder.write("mono.bmp", monoBytes);
    const Surface surface = loadPicture("mono.bmp");
    ASSERT_EQ(surface.size(), QSize(6, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(surface.pixel(x, y), mono.pixel(x, y)) << x << ", " << y;
}

TEST(PictureLoading, MakesTheTransparentColourOfAGifBlack) {
    TempCurrentFolder folder;
    const QRgb palette[4] = {0xffc02010, 0xff20c040, 0xff3040e0, 0xfffafafa};
    const std::vector<int> indices = {0, 1, 2, 3, 1, 1, 2, 2, 3, 0}; // 5 x 2
    // The transparent index is 1, which is the green entry.
    folder.write("sprite.gif", gif(5, 2, palette, indices, 1));
    const Surface surface = loadPicture("sprite.gif");
    ASSERT_EQ(surface.width(), 5);
    ASSERT_EQ(surface.height(), 2);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(surface.pixel(i % 5, i / 5), indices[i] == 1 ? black : palette[indices[i]])
            << "pixel " << i;
}

TEST(PictureLoading, LaysPngAndIconAlphaOverBlack) {
    TempCurrentFolder folder;
    QImage picture(4, 2, QImage::Format_ARGB32);
    const QRgb pixels[] = {0x00ff0000, 0xff00ff00, 0x800000ff, 0x00000000,
                           0xffffffff, 0x01ffffff, 0xff010101, 0x80ffffff};
    // Worked values: alpha 0x80 over black takes blue 0xff to 0x80, and white to 0x808080. Alpha
    // 0x01 gives 0x010101, which is not black, so only a fully transparent pixel becomes exactly
    // black.
    const QRgb expected[] = {black,      0xff00ff00, 0xff000080, black,
                             0xffffffff, 0xff010101, 0xff010101, 0xff808080};
    for (int i = 0; i < 8; ++i)
        picture.setPixel(i % 4, i / 4, pixels[i]);
    // The same picture goes through PNG and through an icon, and both must blend identically
    // within one step.
    for (const char* format : {"png", "ico"}) {
        SCOPED_TRACE(format);
        const QString file = QStringLiteral("sprite.") + QLatin1String(format);
        folder.write(file, encoded(picture, format));
        const Surface surface = loadPicture(file);
        ASSERT_EQ(surface.width(), 4);
        ASSERT_EQ(surface.height(), 2);
        for (int i = 0; i < 8; ++i) {
            const QRgb got = surface.pixel(i % 4, i / 4);
            EXPECT_EQ(qAlpha(got), 255);
            EXPECT_NEAR(qRed(got), qRed(expected[i]), 1) << "pixel " << i;
            EXPECT_NEAR(qGreen(got), qGreen(expected[i]), 1) << "pixel " << i;
            EXPECT_NEAR(qBlue(got), qBlue(expected[i]), 1) << "pixel " << i;
            EXPECT_EQ(got == black, expected[i] == black) << "pixel " << i;
        }
    }
}

TEST(PictureLoading, ReadsAJpegToItsSize) {
    TempCurrentFolder folder;
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(0xffc03020);
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 24; ++x)
            picture.setPixel(x, y, 0xff2040c0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Quality 95 keeps the JPEG error small enough for the tolerance of 12 used below.
    writer.setQuality(95);
    ASSERT_TRUE(writer.write(picture));
    folder.write("photo.jpg", bytes);
    const Surface surface = loadPicture("photo.jpg");
    ASSERT_EQ(surface.width(), 24);
    ASSERT_EQ(surface.height(), 16);
    // The samples are taken at x=4 and x=20, away from the colour edge at x=16 where JPEG blurs
    // the two colours together.
    for (const auto& [x, colour] : {std::pair{4, QRgb(0xffc03020)}, {20, QRgb(0xff2040c0)}}) {
        const QRgb got = surface.pixel(x, 8);
        EXPECT_NEAR(qRed(got), qRed(colour), 12);
        EXPECT_NEAR(qGreen(got), qGreen(colour), 12);
        EXPECT_NEAR(qBlue(got), qBlue(colour), 12);
    }
}

TEST(PictureLoading, GoesByContentAndFindsTheFileAsTheGameNamesIt) {
    TempCurrentFolder folder;
    // PNG bytes stored under a .bmp name in a lower-case folder are requested through a backslash
    // and other letter cases.
    folder.write("monsters/rat.bmp", encoded(indexedSheet(6), "png")); // a PNG under .bmp
    expectSheet(loadPicture("Monsters\\RAT.bmp"));
}

TEST(PictureLoading, AnEmptyPathGivesABlankSurface) {
    // An empty path gives a null surface without an error, so an opponent with an empty picture
    // item still loads.
    EXPECT_TRUE(loadPicture(QString()).isNull());
}

TEST(PictureLoading, AMissingFileIsError53NamingIt) {
    TempCurrentFolder folder;
    const RunTimeError error = loadError("monsters\\ghost.bmp");
    EXPECT_EQ(error.number(), ErrorNumber::FileNotFound);
    // The error carries the path as it was requested, not the path searched on disk.
    EXPECT_EQ(error.place().file, "monsters\\ghost.bmp");
}

TEST(PictureLoading, AFileThatIsNoPictureIsError481NamingIt) {
    TempCurrentFolder folder;
    const std::pair<const char*, QByteArray> files[] = {
        {"notes.txt", "Width    =64\r\nHeight   =80\r\n"},
        {"notes.bmp", "Width    =64\r\nHeight   =80\r\n"},
        {"broken.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x')},
        {"empty.gif", QByteArray()},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        folder.write(name, bytes);
        const RunTimeError error = loadError(name);
        EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
        EXPECT_EQ(error.place().file, name);
    }
}

TEST(PictureLoading, RefusesAHugeClaimedSizeBeforeDecodingIt) {
    // Headers without pixels: only the claimed size is there to refuse. Qt itself rejects a
    // header as large as 60000 x 60000; the others it would start to decode.
    TempCurrentFolder folder;
    const struct {
        int width, height;
        bool sizeNamed;
    } claims[] = {{60000, 60000, false}, {40000, 1, true}, {1, 20000, true}, {16384, 16384, true}};
    const long before = peakMemoryKilobytes();
    for (const auto& claim : claims) {
        const QString size = QStringLiteral("%1 x %2").arg(claim.width).arg(claim.height);
        SCOPED_TRACE(size.toStdString());
        folder.write("huge.bmp", bmpHeaderOnly(claim.width, claim.height));
        const RunTimeError error = loadError("huge.bmp");
        EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
        EXPECT_EQ(error.place().file, "huge.bmp");
        if (claim.sizeNamed) {
            EXPECT_TRUE(error.detail().contains(size)) << error.detail().toStdString();
        }
    }
    // Headers without pixels must be refused without allocating: the whole loop may add less than
    // 64 MB of peak.
    EXPECT_LT(peakMemoryKilobytes() - before, 64 * 1024);
}

TEST(PictureLoading, TakesUpTo16384PixelsOnASideAndNoMore) {
    TempCurrentFolder folder;
    QImage wide(16384, 1, QImage::Format_RGB32);
    wide.fill(0xff336699);
    folder.write("wide.bmp", encoded(wide, "bmp"));
    // 16384 x 1 is only 64 KB of surface, so the side limit alone decides the next case: 16385 on
    // one side is refused.
    EXPECT_EQ(loadPicture("wide.bmp").size(), QSize(16384, 1));
    QImage wider(1, 16385, QImage::Format_RGB32);
    wider.fill(0xff336699);
    folder.write("tall.bmp", encoded(wider, "bmp"));
    const RunTimeError error = loadError("tall.bmp");
    EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
    EXPECT_EQ(error.place().file, "tall.bmp");
}

TEST(PictureLoading, CountsTheSurfaceBesideAPaletteBitmapInTheBudget) {
    // 4096 x 4097 pixels take 2 MB as a 1-bit bitmap, but the 32-bit surface they become
    // passes 64 MB on its own.
    TempCurrentFolder folder;
    // 4096 × 4097 × 4 bytes is 67,125,248, one 16,384-byte row more than the 67,108,864 bytes of
    // 64 MB.
    QImage mono(4096, 4097, QImage::Format_Mono);
    mono.fill(1);
    folder.write("big.bmp", encoded(mono, "bmp"));
    const RunTimeError error = loadError("big.bmp");
    EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
    EXPECT_EQ(error.place().file, "big.bmp");
    EXPECT_TRUE(error.detail().contains("64 MB")) << error.detail().toStdString();
}

TEST(PictureLoading, RefusesATinyPngClaimingPastTheBudgetFromItsHeader) {
    TempCurrentFolder folder;
    const struct {
        quint32 width, height;
        int bitDepth, colourType;
    } claims[] = {
        // 16-bit channels are scaled to 8 as the rows arrive: they cost the surface alone.
        {16384, 4096, 8, 6},
        {16384, 4096, 8, 2},
        {4096, 4097, 16, 6},
        {8192, 2049, 16, 0}};
    const long before = peakMemoryKilobytes();
    for (const auto& claim : claims) {
        const QString size = QStringLiteral("%1 x %2").arg(claim.width).arg(claim.height);
        SCOPED_TRACE(size.toStdString() + ", " + std::to_string(claim.bitDepth) + " bits");
        folder.write("tiny.png", testing::pngHeaderOnly(claim.width, claim.height, claim.bitDepth,
                                                        claim.colourType));
        const RunTimeError error = loadError("tiny.png");
        EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
        EXPECT_EQ(error.place().file, "tiny.png");
        EXPECT_TRUE(error.detail().contains(size)) << error.detail().toStdString();
        EXPECT_TRUE(error.detail().contains("allows a picture 64 MB"))
            << error.detail().toStdString();
    }
    // These PNGs have no image data, so the refusal must come from IHDR before any allocation;
    // peak growth stays under 16 MB.
    EXPECT_LT(peakMemoryKilobytes() - before, 16 * 1024);
}

TEST(PictureLoading, LoadsASixteenBitPngJustWithinTheBudget) {
    // 2304 x 2304 pixels of 16 bits a channel, decoded row by row into 20.3 MB of surface.
    TempCurrentFolder folder;
    QImage deep(2304, 2304, QImage::Format_RGBA64);
    deep.fill(QColor::fromRgba64(0x1234, 0x5678, 0x9abc, 0xffff));
    deep.setPixelColor(2303, 2303, QColor::fromRgba64(0, 0, 0, 0)); // transparent: black
    folder.write("deep.png", encoded(deep, "png"));
    const Surface surface = loadPicture("deep.png");
    ASSERT_EQ(surface.size(), QSize(2304, 2304));
    // The channels 0x1234, 0x5678 and 0x9abc come out as 0x12, 0x56 and 0x9a: the 16-bit values
    // reduced to 8 bits, with the alpha of 0xffff making the pixel opaque.
    EXPECT_EQ(surface.pixel(0, 0), qRgb(0x12, 0x56, 0x9a));
    // The single fully transparent pixel in the far corner must become exactly black.
    EXPECT_EQ(surface.pixel(2303, 2303), black);
}

} // namespace
} // namespace dustmire
