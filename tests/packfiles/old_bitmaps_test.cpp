// Windows and OS/2 bitmaps as the paint programs of their day wrote them, built byte by byte:
// run-length encoding, the old 12-byte header, 16-bit pixels, either row order, short palettes.
#include "packfiles/pictures.h"

#include "runtime/run_time_error.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace dustmire {
namespace {

using testing::TempCurrentFolder;

constexpr int width = 7;
constexpr int height = 5;

// Six colours a 16-bit pixel holds exactly (every channel 0 or full), black first.
const QRgb colours[] = {0xff000000, 0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff, 0xffff00ff};

// The sheet: a black border column on the left, runs of one colour and single pixels.
int colourAt(int x, int y) {
    if (x == 0)
        return 0;
    if (y == 1)
        return 2; // one run across the row
    return (x + 2 * y) % 6;
}

void put(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

void padToFour(QByteArray& row) {
    while (row.size() % 4 != 0)
        row += '\0';
}

// Rows as stored: bottom row first unless top-down.
std::vector<int> storedRows(bool topDown) {
    std::vector<int> rows;
    for (int i = 0; i < height; ++i)
        rows.push_back(topDown ? i : height - 1 - i);
    return rows;
}

QByteArray indexedPixels(int bits, bool topDown) {
    QByteArray out;
    for (int y : storedRows(topDown)) {
        QByteArray row;
        quint32 acc = 0;
        int filled = 0;
        for (int x = 0; x < width; ++x) {
            acc = acc << bits | quint32(colourAt(x, y));
            filled += bits;
            if (filled == 8)
                row += char(acc), acc = 0, filled = 0;
        }
        if (filled > 0)
            row += char(acc << (8 - filled));
        padToFour(row);
        out += row;
    }
    return out;
}

QByteArray truePixels(int bits, bool topDown) {
    QByteArray out;
    for (int y : storedRows(topDown)) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            const QRgb c = colours[colourAt(x, y)];
            put(row, bits == 32 ? c : c & 0xffffff, bits / 8);
        }
        padToFour(row);
        out += row;
    }
    return out;
}

// 16-bit pixels: red, green and blue of `redBits`, `greenBits`, 5 bits from the top down.
QByteArray sixteenBitPixels(int greenBits, bool topDown) {
    QByteArray out;
    for (int y : storedRows(topDown)) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            const QRgb c = colours[colourAt(x, y)];
            const quint32 r = qRed(c) >> 3, g = qGreen(c) >> (8 - greenBits), b = qBlue(c) >> 3;
            put(row, r << (5 + greenBits) | g << 5 | b, 2);
        }
        padToFour(row);
        out += row;
    }
    return out;
}

// RLE8: each row as runs (count, index), with an absolute stretch where colours change at every
// pixel, a delta that skips the black border of the next row, and the end-of-line codes. Trimmed,
// a row ends at its last pixel that is not black, leaving the rest to the end-of-line code.
QByteArray rle8Pixels(bool trimmed) {
    QByteArray out;
    const auto rows = storedRows(false);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int y = rows[i];
        int end = width;
        while (trimmed && end > 0 && colourAt(end - 1, y) == 0)
            --end;
        int x = i == 0 ? 0 : 1; // the delta below already moved past the border pixel
        while (x < end) {
            int run = 1;
            while (x + run < end && colourAt(x + run, y) == colourAt(x, y))
                ++run;
            if (run == 1 && end - x >= 3) {
                const int count = end - x;
                out += '\0', out += char(count);
                for (int k = 0; k < count; ++k)
                    out += char(colourAt(x + k, y));
                if (count % 2)
                    out += '\0';
                x = end;
            } else {
                out += char(run), out += char(colourAt(x, y));
                x += run;
            }
        }
        if (i + 1 < rows.size())
            out += QByteArray("\0\0\0\2\1\0", 6); // end of line, then a delta one pixel right
    }
    out += QByteArray("\0\1", 2);
    return out;
}

// RLE4: runs alternate two indices; here a run repeats one colour, and an absolute stretch
// packs two pixels a byte.
QByteArray rle4Pixels() {
    QByteArray out;
    for (int y : storedRows(false)) {
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && colourAt(x + run, y) == colourAt(x, y))
                ++run;
            if (run == 1 && width - x >= 3) {
                const int count = width - x;
                out += '\0', out += char(count);
                QByteArray packed;
                for (int k = 0; k < count; k += 2)
                    packed += char(colourAt(x + k, y) << 4 |
                                   (k + 1 < count ? colourAt(x + k + 1, y) : 0));
                if (packed.size() % 2)
                    packed += '\0';
                out += packed;
                x = width;
            } else {
                const int c = colourAt(x, y);
                out += char(run), out += char(c << 4 | c);
                x += run;
            }
        }
        out += QByteArray("\0\0", 2);
    }
    out += QByteArray("\0\1", 2);
    return out;
}

struct Variant {
    const char* name;
    int headerSize; // 12 (OS/2 core), 40 or 108 (version 4)
    int bits;
    int compression; // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    bool topDown;
    int paletteEntries; // written; 0 for none
    bool declarePaletteLength;
    std::vector<quint32> masks; // after a 40-byte header, for bit fields
    std::function<QByteArray()> pixels;
    int tolerance; // per channel, for 16-bit pixels widened to 8 bits
};

QByteArray bitmap(const Variant& v) {
    QByteArray header;
    put(header, quint32(v.headerSize), 4);
    const int rows = v.topDown ? -height : height;
    if (v.headerSize == 12) {
        put(header, width, 2);
        put(header, quint32(rows), 2);
        put(header, 1, 2);
        put(header, quint32(v.bits), 2);
    } else {
        put(header, width, 4);
        put(header, quint32(rows), 4);
        put(header, 1, 2);
        put(header, quint32(v.bits), 2);
        put(header, quint32(v.compression), 4);
        const QByteArray pixels = v.pixels();
        put(header, quint32(pixels.size()), 4);
        put(header, 2835, 4);
        put(header, 2835, 4);
        put(header, v.declarePaletteLength ? quint32(v.paletteEntries) : 0, 4);
        put(header, 0, 4);
        if (v.headerSize == 108) {
            for (int i = 0; i < 4; ++i)
                put(header, i < int(v.masks.size()) ? v.masks[i] : 0, 4);
            put(header, 0x73524742, 4); // sRGB
            header += QByteArray(36 + 12, '\0');
        }
    }
    if (v.headerSize == 40)
        for (quint32 mask : v.masks)
            put(header, mask, 4);
    QByteArray palette;
    for (int i = 0; i < v.paletteEntries; ++i) {
        const QRgb c = colours[i % 6];
        put(palette, c & 0xffffff, v.headerSize == 12 ? 3 : 4);
    }
    const QByteArray pixels = v.pixels();
    QByteArray file("BM");
    const int offset = 14 + header.size() + palette.size();
    put(file, quint32(offset + pixels.size()), 4);
    put(file, 0, 4);
    put(file, quint32(offset), 4);
    return file + header + palette + pixels;
}

std::vector<Variant> variants() {
    const auto indexed = [](int bits, bool topDown) {
        return [=] { return indexedPixels(bits, topDown); };
    };
    const auto direct = [](int bits, bool topDown) {
        return [=] { return truePixels(bits, topDown); };
    };
    const auto sixteen = [](int greenBits, bool topDown) {
        return [=] { return sixteenBitPixels(greenBits, topDown); };
    };
    const std::vector<quint32> masks555 = {0x7c00, 0x03e0, 0x001f};
    const std::vector<quint32> masks565 = {0xf800, 0x07e0, 0x001f};
    return {
        {"rle8", 40, 8, 1, false, 256, false, {}, [] { return rle8Pixels(false); }, 0},
        {"rle8_rows_ended_early",
         40,
         8,
         1,
         false,
         256,
         false,
         {},
         [] { return rle8Pixels(true); },
         0},
        {"rle8_short_palette", 40, 8, 1, false, 6, true, {}, [] { return rle8Pixels(false); }, 0},
        {"rle4", 40, 4, 2, false, 16, false, {}, rle4Pixels, 0},
        {"rle4_short_palette", 40, 4, 2, false, 6, true, {}, rle4Pixels, 0},
        {"core_24", 12, 24, 0, false, 0, false, {}, direct(24, false), 0},
        {"core_8", 12, 8, 0, false, 256, false, {}, indexed(8, false), 0},
        {"core_4_short_palette", 12, 4, 0, false, 6, false, {}, indexed(4, false), 0},
        {"core_1",
         12,
         1,
         0,
         false,
         2,
         false,
         {},
         [] {
             // Black and red only: the pattern's pixels of colour 1, the others black.
             QByteArray out;
             for (int y : storedRows(false)) {
                 quint8 bits = 0;
                 for (int x = 0; x < width; ++x)
                     bits |= quint8((colourAt(x, y) == 1) << (7 - x));
                 out += char(bits);
                 out += QByteArray(3, '\0');
             }
             return out;
         },
         0},
        {"rgb555_plain", 40, 16, 0, false, 0, false, {}, sixteen(5, false), 8},
        {"rgb555_plain_top_down", 40, 16, 0, true, 0, false, {}, sixteen(5, true), 8},
        {"rgb555_bitfields", 40, 16, 3, false, 0, false, masks555, sixteen(5, false), 8},
        {"rgb565_bitfields", 40, 16, 3, false, 0, false, masks565, sixteen(6, false), 8},
        {"rgb565_bitfields_top_down", 40, 16, 3, true, 0, false, masks565, sixteen(6, true), 8},
        {"rgb565_v4_header", 108, 16, 3, false, 0, false, masks565, sixteen(6, false), 8},
        {"bgr24_top_down", 40, 24, 0, true, 0, false, {}, direct(24, true), 0},
        {"bgr24_bottom_up", 40, 24, 0, false, 0, false, {}, direct(24, false), 0},
        {"bgrx32_top_down", 40, 32, 0, true, 0, false, {}, direct(32, true), 0},
        {"pal8_top_down_short_palette", 40, 8, 0, true, 6, true, {}, indexed(8, true), 0},
        {"pal4_short_palette", 40, 4, 0, false, 6, true, {}, indexed(4, false), 0},
    };
}

class OldBitmaps : public ::testing::TestWithParam<Variant> {};

TEST_P(OldBitmaps, LoadWithTheirOwnPixels) {
    const Variant& v = GetParam();
    TempCurrentFolder folder;
    const QString file = QString::fromLatin1(v.name) + QStringLiteral(".bmp");
    folder.write(file, bitmap(v));
    const Surface sheet = loadPicture(file);
    ASSERT_EQ(sheet.size(), QSize(width, height));
    const bool twoColours = v.bits == 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int index = colourAt(x, y);
            const QRgb want = twoColours && index != 1 ? colours[0] : colours[index];
            const QRgb got = sheet.pixel(x, y);
            SCOPED_TRACE(::testing::Message() << "pixel " << x << ", " << y << ": got " << std::hex
                                              << got << ", want " << want);
            if (want == colours[0]) {
                EXPECT_EQ(got, want); // black stays black: it is the transparent colour
                continue;
            }
            EXPECT_EQ(qAlpha(got), 255);
            EXPECT_NEAR(qRed(got), qRed(want), v.tolerance);
            EXPECT_NEAR(qGreen(got), qGreen(want), v.tolerance);
            EXPECT_NEAR(qBlue(got), qBlue(want), v.tolerance);
        }
}

// Broken ones stop with 481 naming the file, sizes checked before anything is allocated.
TEST(OldBitmaps, BrokenOnesAreRefusedNamingTheFile) {
    TempCurrentFolder folder;
    const auto named = [](std::string_view name) {
        for (const Variant& v : variants())
            if (v.name == name)
                return v;
        throw std::logic_error("no such variant");
    };
    const Variant rle = named("rle8");
    const QByteArray good = bitmap(rle);
    auto withWord = [&](int at, quint32 value, int size = 4) {
        QByteArray bytes = good;
        for (int i = 0; i < size; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xff);
        return bytes;
    };
    const Variant core8 = named("core_8"), core24 = named("core_24"),
                  plain = named("bgr24_top_down");
    const std::pair<const char*, QByteArray> files[] = {
        {"no_width.bmp", withWord(18, 0)},
        {"huge.bmp", withWord(18, 60000)},
        {"rle8_of_24_bits.bmp", withWord(28, 24, 2)},
        {"pixels_past_the_end.bmp", withWord(10, 1u << 30)},
        {"header_only.bmp", good.left(54)},
        {"core_8_truncated.bmp", bitmap(core8).left(14 + 12 + 256 * 3 + 20)},
        {"core_24_truncated.bmp", bitmap(core24).chopped(1)},
        {"bgr24_truncated.bmp", bitmap(plain).chopped(30)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        folder.write(name, bytes);
        try {
            loadPicture(name);
            ADD_FAILURE() << "loaded";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
            EXPECT_EQ(error.place().file, name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, OldBitmaps, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace dustmire
