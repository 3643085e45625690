// The runs found for a sheet are exactly those its documented format and rules give: the same
// cells kept, the same streams and row tables word for word, the same limits, with every loop.
#include "each_masked_loop.h"
#include "pixels/sprite_runs.h"

#include "pixels/picture_budget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dustmire {
namespace {

constexpr quint32 black = 0xff000000u;

quint32 next(quint32& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

quint32 colour(quint32& state) {
    return black | ((next(state) & 0xffffff) | 0x000100u);
}

void poke(Surface& surface, int x, int y, quint32 value) {
    reinterpret_cast<quint32*>(surface.image().scanLine(y))[x] = value;
}

quint32 peek(const Surface& surface, int x, int y) {
    return reinterpret_cast<const quint32*>(surface.image().constScanLine(y))[x];
}

// ---- The reference: the format and rules of sprite_runs.h, written out plainly. ----

struct ReferenceCell {
    size_t index; // row * columns + column
    std::vector<quint32> stream;
    std::vector<quint32> rowAt;
};

struct Reference {
    int columns = 0, rows = 0;
    std::vector<ReferenceCell> kept;
    size_t words = 0; // streams and row tables of the kept cells
};

// A run costs about 12 pixels of the masked test; cells up to 56 pixels wide always draw faster
// masked; the runs pay when the rows' spans take at most 80 % of the cell's 16-pixel blocks.
constexpr int pixelsPerRun = 12;
constexpr int narrowCell = 56;
// What a kept cell costs beside its stream and rows, in 32-bit words: its place in the index,
// its CellRuns, and where it began while the runs are found.
constexpr size_t wordsPerCell = (2 * sizeof(size_t) + sizeof(CellRuns)) / sizeof(quint32) + 1;

ReferenceCell referenceCell(const Surface& sheet, int left, int top, int w, int h, size_t& runs,
                            long long& spanBlocks) {
    ReferenceCell cell{};
    runs = 0;
    spanBlocks = 0;
    for (int y = 0; y < h; ++y) {
        cell.rowAt.push_back(quint32(cell.stream.size()));
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            const bool on = (peek(sheet, left + x, top + y) & 0xffffffu) != 0;
            const bool startsRun =
                on && (x == 0 || (peek(sheet, left + x - 1, top + y) & 0xffffffu) == 0);
            if (!startsRun)
                continue;
            int end = x;
            while (end < w && (peek(sheet, left + end, top + y) & 0xffffffu) != 0)
                ++end;
            cell.stream.push_back(quint32(x) | quint32(end - x) << 16);
            for (int i = x; i < end; ++i)
                cell.stream.push_back(peek(sheet, left + i, top + y) | black);
            ++runs;
            if (first < 0)
                first = x;
            last = end;
        }
        cell.stream.push_back(0);
        if (first >= 0)
            spanBlocks += (last - first + 15) / 16;
    }
    return cell;
}

Reference reference(const Surface& sheet, int w, int h, SheetRuns::Keep keep, int columns) {
    Reference out;
    if (w <= 0 || h <= 0 || w > 0xffff)
        return out;
    out.columns = std::min(sheet.width() / w, std::max(columns, 0));
    out.rows = sheet.height() / h;
    const bool always = keep == SheetRuns::Keep::Always;
    if (!always && w <= narrowCell)
        return out;
    const long long room = std::max<long long>(0, pictureBudgetBytes - sheet.image().sizeInBytes());
    const size_t limit = size_t(room) / 4;
    size_t used = 0;
    for (int r = 0; r < out.rows; ++r) {
        for (int c = 0; c < out.columns; ++c) {
            size_t runs;
            long long spanBlocks;
            ReferenceCell cell = referenceCell(sheet, c * w, r * h, w, h, runs, spanBlocks);
            const size_t words = cell.stream.size() + cell.rowAt.size();
            const long long cellBlocks = (long long)h * ((w + 15) / 16);
            const bool faster = size_t(runs) <= size_t(w) * size_t(h) / pixelsPerRun + 1 &&
                                double(spanBlocks) <= 0.8 * double(cellBlocks);
            if ((always || faster) && used + words <= limit) {
                cell.index = size_t(r) * size_t(out.columns) + size_t(c);
                used += words + wordsPerCell;
                out.words += words;
                out.kept.push_back(std::move(cell));
            }
        }
    }
    return out;
}

// Compares what SheetRuns found with the reference; an empty string when they agree.
std::string differences(const SheetRuns& runs, const Reference& expected) {
    if (runs.columns() != expected.columns || runs.rows() != expected.rows)
        return "the grid is " + std::to_string(runs.columns()) + " x " +
               std::to_string(runs.rows()) + ", not " + std::to_string(expected.columns) + " x " +
               std::to_string(expected.rows);
    size_t at = 0;
    for (int r = 0; r < runs.rows(); ++r) {
        for (int c = 0; c < runs.columns(); ++c) {
            const std::string where = "cell " + std::to_string(c) + ", " + std::to_string(r);
            const size_t index = size_t(r) * size_t(runs.columns()) + size_t(c);
            const CellRuns* cell = runs.cell(c, r);
            const bool kept = at < expected.kept.size() && expected.kept[at].index == index;
            if (!kept) {
                if (cell)
                    return where + " keeps runs it should not";
                continue;
            }
            const ReferenceCell& want = expected.kept[at++];
            if (!cell)
                return where + " keeps no runs";
            for (size_t i = 0; i < want.rowAt.size(); ++i)
                if (cell->rowAt[i] != want.rowAt[i])
                    return where + ": row " + std::to_string(i) + " begins at " +
                           std::to_string(cell->rowAt[i]) + ", not " +
                           std::to_string(want.rowAt[i]);
            for (size_t i = 0; i < want.stream.size(); ++i)
                if (cell->stream[i] != want.stream[i])
                    return where + ": stream word " + std::to_string(i) + " is " +
                           std::to_string(cell->stream[i]) + ", not " +
                           std::to_string(want.stream[i]);
        }
    }
    if (runs.bytes() != qsizetype(expected.words * 4))
        return "the runs take " + std::to_string(runs.bytes()) + " bytes, not " +
               std::to_string(expected.words * 4);
    return {};
}

// ---- The sheets. ----

using Painter = std::function<void(Surface&)>;

struct SheetCase {
    const char* name;
    int sheetWidth, sheetHeight;
    int cellWidth, cellHeight;
    SheetRuns::Keep keep;
    int columns;
    Painter paint;
    int expectKept; // at least this many cells kept (-1: any), so a case cannot pass empty
};

constexpr auto whenFaster = SheetRuns::Keep::WhenFaster;
constexpr auto always = SheetRuns::Keep::Always;

// Each pixel opaque with the given odds in 256, else black.
Painter noise(int odds, quint32 seed) {
    return [=](Surface& s) {
        quint32 state = seed;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                poke(s, x, y, int(next(state) & 255) < odds ? colour(state) : black);
    };
}

// A figure in every cell: a head and a body of shaded colours on black, a little different in
// each cell, as a creature's walk is drawn.
Painter figures(int w, int h) {
    return [=](Surface& s) {
        quint32 state = 5;
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) {
                const int cell = (x / w) * 7 + (y / h) * 3;
                const double u = ((x % w) + 0.5) / w - 0.5 - 0.02 * (cell % 5);
                const double v = ((y % h) + 0.5) / h;
                const double body = (u / 0.35) * (u / 0.35) + ((v - 0.6) / 0.3) * ((v - 0.6) / 0.3);
                const double head =
                    (u / 0.15) * (u / 0.15) + ((v - 0.2) / 0.12) * ((v - 0.2) / 0.12);
                poke(s, x, y, body <= 1 || head <= 1 ? colour(state) : black);
            }
        }
    };
}

Painter solid() {
    return [](Surface& s) {
        quint32 state = 9;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                poke(s, x, y, colour(state));
    };
}

// Black under every alpha byte, and the darkest colours under any alpha byte, mixed.
Painter awkwardBlacks() {
    return [](Surface& s) {
        quint32 state = 13;
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) {
                const quint32 alpha = next(state) << 24;
                switch (next(state) % 5) {
                case 0:
                    poke(s, x, y, alpha);
                    break;
                case 1:
                    poke(s, x, y, alpha | 1u << (8 * (next(state) % 3)));
                    break;
                case 2:
                    poke(s, x, y, alpha | (next(state) & 0xffffff));
                    break;
                default:
                    poke(s, x, y, black);
                }
            }
        }
    };
}

// `runs` single opaque pixels in the first cell (64 x 12), two columns apart, row after row
// within its first 32 columns, so that the spans stay narrow and only the run count can refuse.
Painter singlePixels(int runs) {
    return [=](Surface& s) {
        s.image().fill(black);
        for (int i = 0; i < runs; ++i)
            poke(s, 2 * (i % 16), i / 16, 0xff00ff00u);
    };
}

// In an 80 x 10 cell (5 blocks a row, 50 in all), `wideRows` rows spanning the whole width with
// two pixels, the others black: up to 8 rows (40 blocks, 80 %) draw faster by runs.
Painter wideSpans(int wideRows) {
    return [=](Surface& s) {
        s.image().fill(black);
        for (int y = 0; y < wideRows; ++y) {
            poke(s, 0, y, 0xff0000ffu);
            poke(s, 79, y, 0xff0000ffu);
        }
    };
}

// The widest cell a header holds: a run through the whole row, and short ones at its far end.
Painter widestRow() {
    return [](Surface& s) {
        s.image().fill(black);
        for (int x = 0; x < s.width(); ++x)
            poke(s, x, 0, 0xff010203u + quint32(x % 200));
        for (int x = s.width() - 40; x < s.width(); x += 3)
            poke(s, x, 1, 0xff445566u);
    };
}

const SheetCase sheetCases[] = {
    {"noise, half opaque", 3 * 150 + 7, 2 * 120 + 5, 150, 120, whenFaster, SheetRuns::allColumns,
     noise(128, 1), 0},
    {"noise, half opaque, always", 3 * 150 + 7, 2 * 120 + 5, 150, 120, always,
     SheetRuns::allColumns, noise(128, 1), 6},
    {"sparse noise", 4 * 100, 3 * 40, 100, 40, whenFaster, SheetRuns::allColumns, noise(6, 2), -1},
    {"figures, cells to the sheet's edges", 4 * 120, 5 * 110, 120, 110, whenFaster,
     SheetRuns::allColumns, figures(120, 110), 20},
    {"figures, four columns of five", 5 * 120, 3 * 110, 120, 110, whenFaster, 4, figures(120, 110),
     12},
    {"figures, part-cells at the edges", 3 * 97 + 50, 2 * 61 + 60, 97, 61, whenFaster,
     SheetRuns::allColumns, figures(97, 61), 6},
    {"figures, always", 6 * 64, 4 * 80, 64, 80, always, 2, figures(64, 80), 8},
    {"solid: spans too wide", 2 * 120, 2 * 30, 120, 30, whenFaster, SheetRuns::allColumns, solid(),
     0},
    {"solid, always", 2 * 120, 2 * 30, 120, 30, always, SheetRuns::allColumns, solid(), 4},
    {"black under any alpha, darkest colours", 2 * 130, 2 * 20, 130, 20, always,
     SheetRuns::allColumns, awkwardBlacks(), 4},
    {"black under any alpha, when faster", 2 * 130, 2 * 20, 130, 20, whenFaster,
     SheetRuns::allColumns, awkwardBlacks(), -1},
    {"runs at the budget", 64, 12, 64, 12, whenFaster, 1, singlePixels(64 * 12 / 12 + 1), 1},
    {"runs one over the budget", 64, 12, 64, 12, whenFaster, 1, singlePixels(64 * 12 / 12 + 2), 0},
    {"spans at 80 %", 80, 10, 80, 10, whenFaster, 1, wideSpans(8), 1},
    {"spans just past 80 %", 80, 10, 80, 10, whenFaster, 1, wideSpans(9), 0},
    {"the widest cell a header holds", 0xffff, 3, 0xffff, 3, always, 1, widestRow(), 1},
    {"the widest cell, when faster: the full row is not", 0xffff, 2, 0xffff, 1, whenFaster, 1,
     widestRow(), 1},
    {"a cell one pixel wider than a header holds", 0x10000, 2, 0x10000, 2, always, 1, widestRow(),
     0},
    {"narrow cells draw masked", 8 * 56, 2 * 20, 56, 20, whenFaster, SheetRuns::allColumns,
     figures(56, 20), 0},
    {"just wide enough to be looked at", 4 * 57, 2 * 20, 57, 20, whenFaster, SheetRuns::allColumns,
     noise(3, 3), -1},
    {"one-pixel cells, always", 9, 7, 1, 1, always, SheetRuns::allColumns, noise(128, 4), 63},
    {"cells of 15 pixels, always", 3 * 15, 3 * 4, 15, 4, always, SheetRuns::allColumns,
     noise(200, 5), 9},
    {"cells of 16 pixels, always", 3 * 16, 3 * 4, 16, 4, always, SheetRuns::allColumns,
     noise(200, 6), 9},
    {"cells of 17 pixels, always", 3 * 17, 3 * 4, 17, 4, always, SheetRuns::allColumns,
     noise(200, 7), 9},
    {"cells of 63, 64 and 65 pixels", 63 + 64 + 65, 5, 63, 5, always, SheetRuns::allColumns,
     noise(230, 8), 3},
    {"cells of 64 pixels", 3 * 64, 2 * 5, 64, 5, always, SheetRuns::allColumns, noise(250, 9), 6},
    {"cells of 65 pixels, all opaque", 2 * 65, 2 * 3, 65, 3, always, SheetRuns::allColumns, solid(),
     4},
    {"no columns", 4 * 120, 110, 120, 110, always, 0, figures(120, 110), 0},
    {"negative columns", 4 * 120, 110, 120, 110, always, -3, figures(120, 110), 0},
    {"a cell higher than the sheet", 200, 50, 100, 51, always, SheetRuns::allColumns, solid(), 0},
};

using SheetRunsLoops = testing::EachMaskedLoop;

TEST_P(SheetRunsLoops, EverySheetGivesTheDocumentedRuns) {
    for (const SheetCase& c : sheetCases) {
        Surface sheet(c.sheetWidth, c.sheetHeight);
        c.paint(sheet);
        const Reference expected = reference(sheet, c.cellWidth, c.cellHeight, c.keep, c.columns);
        if (c.expectKept >= 0) {
            ASSERT_EQ(int(expected.kept.size()), c.expectKept) << c.name << ": the case itself";
        }
        const SheetRuns runs(sheet, c.cellWidth, c.cellHeight, c.keep, c.columns, GetParam());
        EXPECT_EQ(differences(runs, expected), "") << c.name;
    }
}

// The runs found a band at a time while the rows arrive, the rows below still holding what was
// there before (here: noise), are those of the finished sheet; each band asks for exactly the
// rows down to its end.
TEST_P(SheetRunsLoops, BandsFoundAsTheRowsArriveGiveTheSheetsRuns) {
    for (const SheetCase& c : sheetCases) {
        Surface sheet(c.sheetWidth, c.sheetHeight);
        c.paint(sheet);
        Surface arriving(c.sheetWidth, c.sheetHeight);
        noise(255, 99)(arriving);
        SheetRunsBuilder builder(arriving, c.cellWidth, c.cellHeight, c.keep, c.columns,
                                 GetParam());
        int complete = 0, bands = 0;
        while (const int rows = builder.rowsForNextBand()) {
            EXPECT_EQ(rows, (bands + 1) * c.cellHeight) << c.name;
            for (; complete < rows; ++complete)
                for (int x = 0; x < c.sheetWidth; ++x)
                    poke(arriving, x, complete, peek(sheet, x, complete));
            builder.addNextBand(arriving);
            ++bands;
        }
        for (; complete < c.sheetHeight; ++complete)
            for (int x = 0; x < c.sheetWidth; ++x)
                poke(arriving, x, complete, peek(sheet, x, complete));
        const SheetRuns runs = builder.finish(arriving);
        EXPECT_EQ(builder.rowsForNextBand(), 0) << c.name;
        const Reference expected = reference(sheet, c.cellWidth, c.cellHeight, c.keep, c.columns);
        EXPECT_EQ(differences(runs, expected), "") << c.name;
        // The kept cells carry their own pixels: the sheet may change after.
        arriving.image().fill(0xff123456u);
        EXPECT_EQ(differences(runs, expected), "") << c.name << ", the sheet changed after";
    }
}

// Random sheets of every cell size from 1 pixel up, noise of every density.
TEST_P(SheetRunsLoops, RandomSheetsGiveTheDocumentedRuns) {
    quint32 state = 77;
    for (int round = 0; round < 120; ++round) {
        const int w = 1 + int(next(state) % 150), h = 1 + int(next(state) % 24);
        const int columns = 1 + int(next(state) % 4), rows = 1 + int(next(state) % 3);
        Surface sheet(columns * w + int(next(state) % 5), rows * h + int(next(state) % 3));
        noise(int(next(state) % 257), next(state))(sheet);
        const auto keep = round % 2 ? always : whenFaster;
        const SheetRuns runs(sheet, w, h, keep, SheetRuns::allColumns, GetParam());
        EXPECT_EQ(differences(runs, reference(sheet, w, h, keep, SheetRuns::allColumns)), "")
            << "round " << round << ": cells " << w << " x " << h;
    }
}

// A sheet that leaves only a little of the picture budget: the cells kept in order until the
// next would pass it, whether that happens at a cell's first row or in its middle; a cell that
// fits exactly is kept, one a word larger is not, and a smaller cell after a refused one still
// fits.
TEST_P(SheetRunsLoops, TheBudgetStopsACellWhereverItRunsOut) {
    // 4096 x 4095 pixels leave 4096 words beside the sheet.
    constexpr int sheetWidth = 4096, sheetHeight = 4095, w = 100, h = 20;
    constexpr size_t room = 4096;
    // The words of a cell whose first `pixels` pixels, row by row, are opaque: a run in each row
    // that has any (a header and its pixels), a row end and a row start for every row.
    const auto cellWords = [](int pixels) { return size_t(2 * h + pixels + (pixels + w - 1) / w); };
    ASSERT_EQ(room - 2 * (cellWords(1440) + wordsPerCell), cellWords(1033));
    ASSERT_GT(4096 - (cellWords(2000) + cellWords(1900) + 2 * wordsPerCell), cellWords(0));
    struct BudgetCase {
        const char* name;
        std::vector<int> pixels; // the opaque pixels of each cell of the first row, in order
        std::vector<bool> kept;
    };
    const BudgetCase cases[] = {
        {"fits exactly", {1440, 1440, 1033}, {true, true, true}},
        {"one word over", {1440, 1440, 1034}, {true, true, false}},
        {"over in the middle of the cell, then a small cell fits",
         {1440, 1440, 2000, 30},
         {true, true, false, true}},
        {"over at the first row, then only a black cell fits",
         {2000, 1900, 100, 0, 0},
         {true, true, false, true, false}},
        {"nothing but black cells", {0, 0, 0, 0, 0}, {true, true, true, true, true}},
    };
    Surface sheet(sheetWidth, sheetHeight);
    for (const BudgetCase& c : cases) {
        sheet.image().fill(black);
        for (size_t i = 0; i < c.pixels.size(); ++i)
            for (int p = 0; p < c.pixels[i]; ++p)
                poke(sheet, int(i) * w + p % w, p / w, 0xff808080u + quint32(p % 50));
        const int columns = int(c.pixels.size());
        const Reference expected = reference(sheet, w, h, always, columns);
        std::vector<bool> kept(size_t(columns), false);
        for (const ReferenceCell& cell : expected.kept)
            if (cell.index < size_t(columns))
                kept[cell.index] = true;
        ASSERT_EQ(kept, c.kept) << c.name << ": the case itself";
        const SheetRuns runs(sheet, w, h, always, columns, GetParam());
        EXPECT_EQ(differences(runs, expected), "") << c.name;
    }
}

DUSTMIRE_FOR_EACH_MASKED_LOOP(EveryLoop, SheetRunsLoops);

} // namespace
} // namespace dustmire
