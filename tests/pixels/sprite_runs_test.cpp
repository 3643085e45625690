// Drawing a frame by its runs gives drawMasked's pixels, wherever the frame lands.
#include "each_masked_loop.h"
#include "pixels/sprite_runs.h"

#include "pixels/picture_budget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dustmire {
namespace {

quint32 next(quint32& state) {
    state = state * 1103515245u + 12345u;
    return state >> 1;
}

void poke(Surface& surface, int x, int y, quint32 value) {
    reinterpret_cast<quint32*>(surface.image().scanLine(y))[x] = value;
}

using PixelRule = std::function<quint32(int x, int y, int w, int h, quint32& state)>;

struct SpriteCase {
    const char* name;
    int width, height;
    PixelRule pixel;
};

quint32 colour(quint32& state) {
    return 0xff000000u | ((next(state) & 0xffffff) | 0x010101u);
}

// Sprites as sheets draw them, and the awkward ones: every pixel set, none set, black under
// other alpha bytes, near-black colours, single pixels and single columns.
const SpriteCase spriteCases[] = {
    {"figure", 40, 50,
     [](int x, int y, int w, int h, quint32& s) {
         const double u = (x + 0.5 - w / 2.0) / (w * 0.4), v = (y + 0.5 - h / 2.0) / (h * 0.45);
         return u * u + v * v <= 1.0 ? colour(s) : 0xff000000u;
     }},
    {"noise", 37, 23,
     [](int, int, int, int, quint32& s) { return next(s) % 2 ? colour(s) : 0xff000000u; }},
    {"solid", 19, 11, [](int, int, int, int, quint32& s) { return colour(s); }},
    {"black", 19, 11, [](int, int, int, int, quint32&) { return 0xff000000u; }},
    {"black under any alpha, near-black colours", 33, 9,
     [](int, int, int, int, quint32& s) -> quint32 {
         switch (next(s) % 4) {
         case 0:
             return next(s) & 0xff000000u;
         case 1:
             return (next(s) & 0xff000000u) | (1u << (8 * (next(s) % 3)));
         case 2:
             return next(s) & 0x7fffffffu; // a colour under a stray alpha byte
         default:
             return 0xff000000u;
         }
     }},
    {"runs of every length", 70, 12,
     [](int x, int y, int, int, quint32& s) {
         // Row y: opaque runs of length y + 1 separated by one black pixel.
         return x % (y + 2) == y + 1 ? 0xff000000u : colour(s);
     }},
    {"long runs crossing every block size", 140, 24,
     [](int x, int y, int, int, quint32& s) {
         // Row y: one run of 5 y + 1 pixels from column y, then black; row 0 holds one pixel.
         return x >= y && x < y + 5 * y + 1 ? colour(s) : 0xff000000u;
     }},
    {"one pixel", 1, 1, [](int, int, int, int, quint32& s) { return colour(s); }},
    {"one column", 1, 17,
     [](int, int y, int, int, quint32& s) { return y % 3 ? colour(s) : 0xff000000u; }},
};

Surface sprite(const SpriteCase& c) {
    Surface surface(c.width, c.height);
    quint32 state = 42;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            poke(surface, x, y, c.pixel(x, y, c.width, c.height, state));
    return surface;
}

Surface arena() {
    Surface surface(90, 60);
    quint32 state = 7;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            poke(surface, x, y, 0xff000000u | next(state));
    return surface;
}

// Where the sprite goes on the 90 x 60 arena: inside, over each edge and corner, just outside
// each edge, and far outside.
struct Position {
    std::string name;
    int x, y;
};

std::vector<Position> positions(int w, int h) {
    const int aw = 90, ah = 60;
    return {
        {"inside", 5, 7},
        {"at the origin", 0, 0},
        {"over the left edge", -w / 2, 10},
        {"over the right edge", aw - w / 2, 10},
        {"over the top edge", 10, -h / 2},
        {"over the bottom edge", 10, ah - h / 2},
        {"over the top-left corner", -w / 3, -h / 3},
        {"over the bottom-right corner", aw - w / 3, ah - h / 3},
        {"one pixel in from the left", 1 - w, 3},
        {"one pixel in from the bottom", 3, ah - 1},
        {"just outside the left", -w, 3},
        {"just outside the right", aw, 3},
        {"just outside the top", 3, -h},
        {"just outside the bottom", 3, ah},
        {"far outside", -30000, 30000},
        {"larger than the arena around it", -w, -h},
    };
}

int differences(const Surface& a, const Surface& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += reinterpret_cast<const quint32*>(a.image().constScanLine(y))[x] !=
                     reinterpret_cast<const quint32*>(b.image().constScanLine(y))[x];
    return count;
}

using RunsLoops = testing::EachMaskedLoop;

TEST_P(RunsLoops, DrawLikeDrawMaskedForEverySpriteAndPlace) {
    for (const SpriteCase& c : spriteCases) {
        const Surface frame = sprite(c);
        const SheetRuns runs(frame, c.width, c.height, SheetRuns::Keep::Always);
        ASSERT_NE(runs.cell(0, 0), nullptr) << c.name;
        std::vector<Position> places = positions(c.width, c.height);
        for (const Position& place : places) {
            Surface masked = arena(), byRuns = arena();
            drawMasked(masked, place.x, place.y, c.width, c.height, frame, 0, 0);
            drawRuns(byRuns, place.x, place.y, *runs.cell(0, 0), frame, 0, 0, GetParam());
            EXPECT_EQ(differences(masked, byRuns), 0) << c.name << ", " << place.name;
        }
    }
}

DUSTMIRE_FOR_EACH_MASKED_LOOP(EveryLoop, RunsLoops);

// A sheet of 3 x 2 cells plus a part-cell: every whole cell draws as drawMasked draws the frame
// copied out of it, and from the sheet itself at the cell's place.
TEST(SpriteRuns, EveryWholeCellOfASheetDrawsItsFrame) {
    const SpriteCase& figure = spriteCases[0];
    const int w = 13, h = 9;
    Surface sheet(3 * w + 5, 2 * h + 4);
    quint32 state = 3;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            poke(sheet, x, y, figure.pixel(x % w, y % h, w, h, state));
    const SheetRuns runs(sheet, w, h, SheetRuns::Keep::Always);
    EXPECT_EQ(runs.columns(), 3);
    EXPECT_EQ(runs.rows(), 2);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const CellRuns* cell = runs.cell(column, row);
            ASSERT_NE(cell, nullptr) << column << ", " << row;
            Surface frame(w, h);
            copyRect(frame, 0, 0, w, h, sheet, column * w, row * h);
            for (const Position& place : positions(w, h)) {
                Surface masked = arena(), fromFrame = arena(), fromSheet = arena();
                drawMasked(masked, place.x, place.y, w, h, frame, 0, 0);
                drawRuns(fromFrame, place.x, place.y, *cell, frame, 0, 0);
                drawRuns(fromSheet, place.x, place.y, *cell, sheet, column * w, row * h);
                EXPECT_EQ(differences(masked, fromFrame), 0) << place.name;
                EXPECT_EQ(differences(masked, fromSheet), 0) << place.name;
            }
        }
    }
}

TEST(SpriteRuns, CellsOutsideTheSheetOrDrawnFasterMaskedHaveNone) {
    const Surface noise = sprite(spriteCases[1]);
    EXPECT_EQ(SheetRuns(noise, noise.width(), noise.height()).cell(0, 0), nullptr)
        << "a cell of scattered pixels draws faster with drawMasked";
    // A wide figure on black keeps its runs; the same figure narrow, or a wide solid block
    // whose spans are the whole width, does not.
    const SpriteCase wide{"wide figure", 120, 110, spriteCases[0].pixel};
    EXPECT_NE(SheetRuns(sprite(wide), 120, 110).cell(0, 0), nullptr);
    const Surface narrow = sprite(spriteCases[0]);
    EXPECT_EQ(SheetRuns(narrow, narrow.width(), narrow.height()).cell(0, 0), nullptr);
    const SpriteCase block{"wide block", 120, 30, spriteCases[2].pixel};
    EXPECT_EQ(SheetRuns(sprite(block), 120, 30).cell(0, 0), nullptr);
    EXPECT_NE(SheetRuns(noise, noise.width(), noise.height(), SheetRuns::Keep::Always).cell(0, 0),
              nullptr);

    const Surface solid = sprite(spriteCases[2]); // 19 x 11
    const SheetRuns runs(solid, 10, 5, SheetRuns::Keep::Always);
    EXPECT_NE(runs.cell(0, 0), nullptr);
    EXPECT_NE(runs.cell(0, 1), nullptr);
    EXPECT_EQ(runs.cell(1, 0), nullptr) << "column 1 holds only 9 of 10 pixels";
    EXPECT_EQ(runs.cell(0, 2), nullptr) << "row 2 holds only 1 of 5 rows";
    EXPECT_EQ(runs.cell(-1, 0), nullptr);
    EXPECT_EQ(runs.cell(0, -1), nullptr);
    EXPECT_EQ(SheetRuns(solid, 0, 5, SheetRuns::Keep::Always).cell(0, 0), nullptr);
    EXPECT_EQ(SheetRuns(solid, 20, 5, SheetRuns::Keep::Always).cell(0, 0), nullptr)
        << "wider than the sheet";
    EXPECT_EQ(SheetRuns().cell(0, 0), nullptr);
}

// A sheet at the picture budget cut into the smallest cells the rules allow: memory goes only to
// the cells that keep runs, and only the columns the fight draws are looked at.
TEST(SpriteRuns, BookkeepingIsForTheCellsThatKeepRunsAlone) {
    Surface sheet(4096, 4096);
    sheet.image().fill(0xff000000u);
    for (int y = 0; y < 4096; y += 3)
        poke(sheet, y, y, 0xff336699u);
    const SheetRuns tiny(sheet, 1, 1);
    EXPECT_EQ(tiny.columns(), 4096);
    EXPECT_EQ(tiny.rows(), 4096);
    EXPECT_EQ(tiny.memoryBytes(), 0);
    EXPECT_EQ(tiny.cell(3, 3), nullptr);

    // Cells wide enough to keep runs, one pixel high, on a sheet that leaves room for them:
    // the runs and their bookkeeping stay within what the budget leaves beside the sheet.
    Surface half(2048, 4096);
    half.image().fill(0xff000000u);
    const SheetRuns thin(half, 64, 1);
    EXPECT_NE(thin.cell(31, 4095), nullptr) << "an empty wide cell draws fastest by its runs";
    EXPECT_LE(thin.memoryBytes() + half.image().sizeInBytes(), pictureBudgetBytes);
    const SheetRuns twoFrames(half, 64, 1, SheetRuns::Keep::WhenFaster, 2);
    EXPECT_EQ(twoFrames.columns(), 2);
    EXPECT_NE(twoFrames.cell(1, 4095), nullptr);
    EXPECT_EQ(twoFrames.cell(2, 0), nullptr) << "a column the fight never draws";
    EXPECT_LT(twoFrames.memoryBytes() * 8, thin.memoryBytes());
}

// The runs carry their own copy of the cell's pixels, made when the sheet is read, and take no
// more than those pixels plus a word per run and per row.
TEST(SpriteRuns, TheRunsKeepTheirOwnCopyOfTheOpaquePixels) {
    const SpriteCase& figure = spriteCases[0];
    Surface frame = sprite(figure);
    const Surface asRead = frame;
    const SheetRuns runs(frame, figure.width, figure.height, SheetRuns::Keep::Always);
    ASSERT_NE(runs.cell(0, 0), nullptr);
    qsizetype opaquePixels = 0, runCount = 0;
    for (int y = 0; y < frame.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(frame.image().constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            const bool on = (line[x] & 0xffffffu) != 0;
            opaquePixels += on;
            runCount += on && (x == 0 || (line[x - 1] & 0xffffffu) == 0);
        }
    }
    EXPECT_LE(runs.bytes(), (opaquePixels + runCount + 2 * frame.height()) * 4);
    frame.image().fill(0xff123456u); // the frame surface changes after the runs were made
    Surface masked = arena(), byRuns = arena();
    drawMasked(masked, 5, 7, figure.width, figure.height, asRead, 0, 0);
    drawRuns(byRuns, 5, 7, *runs.cell(0, 0), frame, 0, 0);
    EXPECT_EQ(differences(masked, byRuns), 0);
}

// Onto its own surface the frame is taken out first, as drawMasked does.
TEST(SpriteRuns, DrawOntoTheSameSurfaceAsFromASnapshot) {
    Surface masked = sprite(spriteCases[0]);
    Surface byRuns = masked;
    byRuns.image().detach();
    const SheetRuns runs(byRuns, 20, 25, SheetRuns::Keep::Always);
    ASSERT_NE(runs.cell(1, 1), nullptr);
    drawMasked(masked, 7, 5, 20, 25, masked, 20, 25);
    drawRuns(byRuns, 7, 5, *runs.cell(1, 1), byRuns, 20, 25);
    EXPECT_EQ(differences(masked, byRuns), 0);
}

} // namespace
} // namespace dustmire
