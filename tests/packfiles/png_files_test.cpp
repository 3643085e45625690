// The PNG decoder against libpng itself: every colour type, depth, interlacing, filter and
// transparency the format has, both ways of inflating, pixel for pixel; and damaged files
// refused with 481 naming the file.
#include "packfiles/libpng_reference.h"
#include "packfiles/png_files.h"
#include "packfiles/png_writers.h"
#include "pixels/decoded_rows.h"
#include "runtime/run_time_error.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace dustmire {
namespace {

using testing::bigEndian32;
using testing::pngChunk;

// A PNG to write: its header fields, and what goes around its pixel data.
struct PngLayout {
    quint32 width = 7;
    quint32 height = 5;
    int depth = 8;
    int colour = 2;
    bool interlaced = false;
    int paletteEntries = 0;  // a PLTE chunk of this many entries
    QByteArray transparency; // a tRNS chunk's data, when not empty
    int idatChunks = 1;      // the compressed data split over this many IDAT chunks
    unsigned seed = 1;
    bool spritesOnBlack = false;             // black but for a few short spans a row, as a sheet is
    std::vector<int> filters{0, 1, 2, 3, 4}; // each row's filter is one of these
};

int channelsOf(int colour) {
    return colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
}

int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Random samples, each row filtered with one of the five filters in turn (from a row's seed),
// written as the format says: the passes of an interlaced picture one after another.
QByteArray filteredData(const PngLayout& layout, std::mt19937& random) {
    static const int adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const int whole[1][4] = {{0, 0, 1, 1}};
    const int bitsPerPixel = channelsOf(layout.colour) * layout.depth;
    const int step = std::max(1, bitsPerPixel / 8);
    QByteArray out;
    const int passes = layout.interlaced ? 7 : 1;
    for (int p = 0; p < passes; ++p) {
        const int* pass = layout.interlaced ? adam7[p] : whole[0];
        const quint32 w =
            layout.width > quint32(pass[0])
                ? (layout.width - quint32(pass[0]) + quint32(pass[2]) - 1) / quint32(pass[2])
                : 0;
        const quint32 h =
            layout.height > quint32(pass[1])
                ? (layout.height - quint32(pass[1]) + quint32(pass[3]) - 1) / quint32(pass[3])
                : 0;
        if (w == 0 || h == 0)
            continue;
        const size_t rowBytes = (size_t(w) * size_t(bitsPerPixel) + 7) / 8;
        std::vector<int> previous(rowBytes, 0), raw(rowBytes);
        for (quint32 y = 0; y < h; ++y) {
            if (layout.spritesOnBlack && y > 0 && random() % 3 == 0) {
                // The row above again: its filtered bytes are zero under sprites that go on down.
            } else if (layout.spritesOnBlack) {
                // Black, with up to three spans at any byte, of 1 to 40 bytes, of noise or of one
                // colour (whose filtered bytes are zero past its first pixel).
                std::fill(raw.begin(), raw.end(), 0);
                for (unsigned spans = random() % 4; spans > 0; --spans) {
                    const size_t at = random() % rowBytes;
                    const size_t end = std::min(rowBytes, at + 1 + random() % 40);
                    const bool flat = random() % 2 == 0;
                    const int colour = int(random());
                    for (size_t i = at; i < end; ++i)
                        raw[i] = flat ? (colour >> (8 * ((i - at) % size_t(step)))) & 0xff
                                      : int(random() % 256);
                }
            } else {
                for (int& byte : raw)
                    byte = int(random() % 256);
                // Runs of one value now and then, so that a grey or RGB key matches some pixels.
                if (y % 2 == 1)
                    std::fill(raw.begin(), raw.begin() + std::min<size_t>(rowBytes, 12), 0);
            }
            const int filter = layout.filters[random() % layout.filters.size()];
            out += char(filter);
            for (size_t i = 0; i < rowBytes; ++i) {
                const int a = i >= size_t(step) ? raw[i - size_t(step)] : 0;
                const int b = previous[i];
                const int c = i >= size_t(step) ? previous[i - size_t(step)] : 0;
                const int predicted = filter == 0   ? 0
                                      : filter == 1 ? a
                                      : filter == 2 ? b
                                      : filter == 3 ? (a + b) / 2
                                                    : paeth(a, b, c);
                out += char((raw[i] - predicted) & 0xff);
            }
            previous = raw;
        }
    }
    return out;
}

QByteArray headerChunk(const PngLayout& layout) {
    QByteArray header = bigEndian32(layout.width) + bigEndian32(layout.height);
    header += char(layout.depth);
    header += char(layout.colour);
    header += '\0';
    header += '\0';
    header += char(layout.interlaced ? 1 : 0);
    return pngChunk("IHDR", header);
}

QByteArray pngOf(const PngLayout& layout) {
    std::mt19937 random(layout.seed);
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + headerChunk(layout);
    if (layout.paletteEntries > 0) {
        QByteArray palette;
        for (int i = 0; i < 3 * layout.paletteEntries; ++i)
            palette += char(random() % 256);
        png += pngChunk("PLTE", palette);
    }
    if (!layout.transparency.isEmpty())
        png += pngChunk("tRNS", layout.transparency);
    const QByteArray compressed = qCompress(filteredData(layout, random)).mid(4);
    const qsizetype piece = compressed.size() / layout.idatChunks + 1;
    for (qsizetype at = 0; at < compressed.size(); at += piece)
        png += pngChunk("IDAT", compressed.mid(at, piece));
    return png + pngChunk("IEND", {});
}

// The game's decoding of the bytes, inflating at once or row by row, telling its rows to `rows`
// when given.
QImage ours(const QByteArray& bytes, bool rowByRow, DecodedRows* rows = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readPng(buffer, QStringLiteral("sheet.png"), -1, rowByRow ? 0 : pngWholeInflateMax,
                   rows);
}

// Decodes the bytes telling their rows, and counts how often the decoder settled and how many
// rows it made after that.
struct Settling {
    int settled = 0;
    int rowsAfter = 0;
    DecodedRows rows;
    Settling() {
        rows.whenSettled([this] { ++settled; });
        rows.betweenRows([this] { ++rowsAfter; });
    }
};

void expectSamePixels(const QImage& got, const QImage& expected) {
    ASSERT_EQ(got.size(), expected.size());
    ASSERT_EQ(got.format(), QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(got.pixel(x, y), expected.pixel(x, y)) << "at " << x << ", " << y;
}

QByteArray big16s(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out += char(v >> 8), out += char(v & 0xff);
    return out;
}

struct Kind {
    int colour;
    int depth;
    int paletteEntries;
    QByteArray transparency;
};

TEST(PngFiles, DecodesEveryKindOfPictureAsLibpngDoes) {
    const Kind kinds[] = {
        {0, 1, 0, {}},
        {0, 2, 0, big16s({2})},
        {0, 4, 0, big16s({0})},
        {0, 8, 0, {}},
        {0, 8, 0, big16s({0x1200})}, // a key past 8 bits: only its low byte counts
        {0, 16, 0, big16s({0})},
        {2, 8, 0, {}},
        {2, 8, 0, big16s({0, 0, 0})},
        {2, 16, 0, big16s({0, 0, 0})},
        {3, 1, 2, {}},
        // More entries than 1 bit can index: the rest are left out, and a tRNS longer than the
        // two kept with them.
        {3, 1, 38, QByteArray("\x0a\x1a\x0a\x00\x00", 5)},
        {3, 2, 3, QByteArray("\x00\x80", 2)},
        {3, 4, 9, QByteArray("\x10\x20\x30", 3)},
        {3, 8, 200, QByteArray("\x00\xff\x7f\x01", 4)}, // indices past 200 are black
        {4, 8, 0, {}},
        {4, 16, 0, {}},
        {6, 8, 0, {}},
        {6, 16, 0, {}},
    };
    const QSize sizes[] = {{1, 1}, {7, 5}, {33, 17}, {3, 9}};
    for (const Kind& kind : kinds)
        for (const QSize& size : sizes)
            for (const bool interlaced : {false, true}) {
                PngLayout layout;
                layout.width = quint32(size.width());
                layout.height = quint32(size.height());
                layout.colour = kind.colour;
                layout.depth = kind.depth;
                layout.paletteEntries = kind.paletteEntries;
                layout.transparency = kind.transparency;
                layout.interlaced = interlaced;
                layout.idatChunks = 3;
                layout.seed = unsigned(kind.colour * 100 + kind.depth + size.width());
                const QByteArray bytes = pngOf(layout);
                SCOPED_TRACE(::testing::Message()
                             << "colour " << kind.colour << " depth " << kind.depth << " "
                             << size.width() << "x" << size.height()
                             << (interlaced ? " interlaced" : "")
                             << (kind.transparency.isEmpty() ? "" : " with tRNS"));
                const std::optional<QImage> reference = testing::decodeWithLibpng(bytes);
                ASSERT_TRUE(reference.has_value());
                for (const bool rowByRow : {false, true}) {
                    SCOPED_TRACE(rowByRow ? "row by row" : "at once");
                    expectSamePixels(ours(bytes, rowByRow), *reference);
                }
            }
}

// Sheet-sized RGB and RGBA pictures, as the bundled pack's: the fast paths for three and four
// bytes a pixel, with every filter, and with only the averaged and Paeth filters that are
// unfiltered several rows at a time.
TEST(PngFiles, DecodesALargeRgbSheetAsLibpngDoes) {
    for (const int colour : {2, 6})
        for (const std::vector<int>& filters : {std::vector<int>{0, 1, 2, 3, 4}, {3, 4}}) {
            PngLayout layout;
            layout.width = 481;
            layout.height = 130;
            layout.colour = colour;
            layout.idatChunks = 40;
            layout.filters = filters;
            SCOPED_TRACE(::testing::Message() << "colour " << colour << " filters "
                                              << ::testing::PrintToString(filters));
            const QByteArray bytes = pngOf(layout);
            const std::optional<QImage> reference = testing::decodeWithLibpng(bytes);
            ASSERT_TRUE(reference.has_value());
            expectSamePixels(ours(bytes, false), *reference);
            expectSamePixels(ours(bytes, true), *reference);
        }
}

// Sprites on black, as sheets are drawn: the long black stretches between them are written at
// once, and wherever a sprite starts, in whichever row of a pair and at whichever byte of the
// stretch, the pixels are still libpng's.
TEST(PngFiles, DecodesSpritesOnBlackAsLibpngDoes) {
    const std::vector<int> filterSets[] = {{4}, {3}, {3, 4}, {1, 2, 4}, {0, 1, 2, 3, 4}};
    for (const int colour : {2, 6})
        for (const quint32 width : {481u, 64u, 21u, 5u, 1u})
            for (const std::vector<int>& filters : filterSets) {
                PngLayout layout;
                layout.width = width;
                layout.height = 90;
                layout.colour = colour;
                layout.spritesOnBlack = true;
                layout.filters = filters;
                layout.seed = width * 10 + unsigned(filters.size() + filters[0]);
                const QByteArray bytes = pngOf(layout);
                SCOPED_TRACE(::testing::Message()
                             << "colour " << colour << " width " << width << " filters "
                             << ::testing::PrintToString(filters));
                const std::optional<QImage> reference = testing::decodeWithLibpng(bytes);
                ASSERT_TRUE(reference.has_value());
                expectSamePixels(ours(bytes, false), *reference);
                expectSamePixels(ours(bytes, true), *reference);
            }
}

// Damage of every kind is 481 naming the file, whichever way the data is inflated; libpng
// refuses each too.
TEST(PngFiles, RefusesDamagedPicturesNamingThem) {
    PngLayout layout;
    layout.width = 20;
    layout.height = 10;
    layout.idatChunks = 2;
    const QByteArray good = pngOf(layout);
    const qsizetype idat = good.indexOf("IDAT");
    const qsizetype secondIdat = good.indexOf("IDAT", idat + 4);
    const qsizetype iend = good.indexOf("IEND") - 4;
    const QByteArray start = good.left(idat - 4); // up to the first IDAT chunk
    const QByteArray data = good.mid(idat - 4, iend - (idat - 4));
    PngLayout palette = layout;
    palette.colour = 3;
    palette.paletteEntries = 4;
    const QByteArray paletted = pngOf(palette);
    const qsizetype plte = paletted.indexOf("PLTE") - 4;
    const auto withByte = [](QByteArray bytes, qsizetype at, char value) {
        bytes[at] = value;
        return bytes;
    };
    const auto rawPng = [&](const QByteArray& filtered) {
        return start + pngChunk("IDAT", qCompress(filtered).mid(4)) + pngChunk("IEND", {});
    };
    const QByteArray longer =
        qCompress(QByteArray(10 * 61, '\0') + QByteArray(5000, 'x'), 0).mid(4);
    QByteArray badFilter(10 * 61, '\0');
    badFilter[61 * 4] = char(5);
    const std::pair<const char*, QByteArray> damaged[] = {
        {"a second IDAT's CRC", withByte(good, secondIdat + 6, char(good[secondIdat + 6] ^ 1))},
        {"cut inside the data", good.left(secondIdat + 10)},
        {"a filter no PNG has", rawPng(badFilter)},
        {"too few rows", rawPng(QByteArray(9 * 61, '\0'))},
        {"a stream cut after the last row",
         start + pngChunk("IDAT", longer.left(1000)) + pngChunk("IEND", {})},
        {"not a deflate stream",
         start + pngChunk("IDAT", QByteArray(40, '\x11')) + pngChunk("IEND", {})},
        {"an unknown critical chunk", start + pngChunk("ZZZZ", "x") + data},
        {"a chunk with no valid name", start + pngChunk("I D2", "x") + data},
        {"a second header", start + headerChunk(layout) + data},
        {"no pixel data", start + pngChunk("IEND", {})},
        {"a palette picture without its palette",
         paletted.left(plte) + paletted.mid(plte + 12 + 12)},
        {"a palette of 4 bytes",
         paletted.left(plte) + pngChunk("PLTE", "abcd") + paletted.mid(plte + 12 + 12)},
        {"a depth of 3 bits", withByte(good, 24, char(3))},
        {"interlace method 2", withByte(good, 28, char(2))},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(testing::decodeWithLibpng(bytes).has_value());
        for (const bool rowByRow : {false, true}) {
            // A decoder that settles may fail no more: the game would by then be showing the
            // fight with the sheet still to come.
            Settling settling;
            try {
                ours(bytes, rowByRow, &settling.rows);
                ADD_FAILURE() << "decoded " << what << (rowByRow ? " row by row" : "");
            } catch (const RunTimeError& error) {
                EXPECT_EQ(settling.settled, 0);
                EXPECT_EQ(settling.rowsAfter, 0);
                EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
                EXPECT_EQ(error.place().file, "sheet.png");
                EXPECT_TRUE(error.detail().startsWith(QStringLiteral("the PNG")))
                    << qPrintable(error.detail());
            }
        }
    }
}

// What PNG readers leave out rather than refuse is left out: a damaged, misplaced or second
// transparency chunk, ancillary chunks of any name, a palette in an RGB picture, the file
// ending with its pixel data, and whatever the pixel data's stream holds after the last row.
TEST(PngFiles, LeavesOutWhatReadersLeaveOut) {
    PngLayout layout;
    layout.width = 9;
    layout.height = 4;
    layout.transparency = big16s({0, 0, 0});
    const QByteArray keyed = pngOf(layout);
    const qsizetype trns = keyed.indexOf("tRNS") - 4;
    const QByteArray badTrns = [&] {
        QByteArray bytes = keyed;
        bytes[trns + 8] = char(bytes[trns + 8] ^ 0x40);
        return bytes;
    }();
    const qsizetype idat = keyed.indexOf("IDAT") - 4;
    const qsizetype iend = keyed.indexOf("IEND") - 4;
    // The rows' data followed by a little more inside the same stream.
    PngLayout plain = layout;
    plain.transparency.clear();
    std::mt19937 random(plain.seed);
    const QByteArray rows = filteredData(plain, random);
    const QByteArray start = pngOf(plain).left(pngOf(plain).indexOf("IDAT") - 4);
    const QByteArray longer = qCompress(rows + QByteArray(5000, '\x37'), 0).mid(4);
    const std::pair<const char*, QByteArray> lenient[] = {
        {"more data after the last row", start + pngChunk("IDAT", longer) + pngChunk("IEND", {})},
        {"a damaged tRNS", badTrns},
        {"a second tRNS", keyed.left(idat) + pngChunk("tRNS", big16s({1, 2, 3})) + keyed.mid(idat)},
        {"an unknown ancillary chunk",
         keyed.left(idat) + pngChunk("quIz", "????") + keyed.mid(idat)},
        {"a suggested palette", keyed.left(idat) + pngChunk("PLTE", "abcdef") + keyed.mid(idat)},
        {"no IEND", keyed.left(iend)},
        {"a tRNS of the wrong length",
         keyed.left(trns) + pngChunk("tRNS", "ab") + keyed.mid(trns + 18)},
    };
    for (const auto& [what, bytes] : lenient) {
        SCOPED_TRACE(what);
        const std::optional<QImage> reference = testing::decodeWithLibpng(bytes);
        ASSERT_TRUE(reference.has_value());
        expectSamePixels(ours(bytes, false), *reference);
        expectSamePixels(ours(bytes, true), *reference);
    }
}

// A picture whose pixel data is all read and inflated at once settles, once, before it makes
// any row (each row after it gives a pause), and is decoded as ever; one inflated row by row, or
// interlaced, makes its rows before it could.
TEST(PngFiles, SettlesOnlyAPictureInflatedAtOnce) {
    PngLayout layout;
    layout.width = 120;
    layout.height = 90;
    PngLayout interlaced = layout;
    interlaced.interlaced = true;
    std::mt19937 random(layout.seed);
    const QByteArray rows = filteredData(layout, random);
    const QByteArray plain = pngOf(layout);
    const QByteArray start = plain.left(plain.indexOf("IDAT") - 4);
    const QByteArray longer = qCompress(rows + QByteArray(5000, '\x37'), 0).mid(4);
    const struct {
        const char* what;
        QByteArray bytes;
        bool rowByRow;
        int settles;
    } cases[] = {
        {"inflated at once", plain, false, 1},
        {"inflated row by row", plain, true, 0},
        {"interlaced", pngOf(interlaced), false, 0},
        {"more data after the last row", start + pngChunk("IDAT", longer) + pngChunk("IEND", {}),
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settling settling;
        const QImage got = ours(c.bytes, c.rowByRow, &settling.rows);
        EXPECT_EQ(settling.settled, c.settles);
        EXPECT_EQ(settling.rowsAfter, c.settles * int(layout.height));
        const std::optional<QImage> reference = testing::decodeWithLibpng(c.bytes);
        ASSERT_TRUE(reference.has_value());
        expectSamePixels(got, *reference);
    }
}

// A stream that holds far more after the last row than the rows themselves (a bomb of zeros
// behind a small picture) is refused, having inflated only a bound past the rows.
TEST(PngFiles, RefusesAStreamHoldingFarMoreThanItsRows) {
    PngLayout layout;
    layout.width = 20;
    layout.height = 10;
    const QByteArray good = pngOf(layout);
    const QByteArray start = good.left(good.indexOf("IDAT") - 4);
    const QByteArray rows(10 * 61, '\0');
    const QByteArray bomb =
        start + pngChunk("IDAT", qCompress(rows + QByteArray(8 << 20, '\0'), 9).mid(4)) +
        pngChunk("IEND", {});
    for (const bool rowByRow : {false, true}) {
        try {
            ours(bomb, rowByRow);
            ADD_FAILURE() << "decoded" << (rowByRow ? " row by row" : "");
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
            EXPECT_TRUE(error.detail().contains(QStringLiteral("far more")))
                << qPrintable(error.detail());
        }
    }
}

} // namespace
} // namespace dustmire
