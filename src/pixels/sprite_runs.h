// Sprite sheets kept as runs of opaque pixels, so that a frame is drawn by copying only the
// pixels it shows instead of testing every pixel of its rectangle.
#pragma once

#include "pixels/masked_rows.h"
#include "pixels/surface.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace dustmire {

// The runs of one cell of a sheet, with their pixels, in one stream read front to back as the
// cell is drawn. Each row is its runs in order, each run one header word (the run's first
// column in the low 16 bits, its length in the high 16) followed by its pixels, opaque alpha
// byte already set; a header of length 0 ends the row. Row y begins at stream + rowAt[y], so that
// a frame clipped at the top skips the rows above without reading them.
struct CellRuns {
    int width = 0;
    int height = 0;
    const quint32* stream = nullptr;
    const quint32* rowAt = nullptr; // height entries
};

// The runs of every cell of a sheet cut into a grid of equal cells from its top-left corner,
// found once when the sheet is loaded, with a packed copy of each cell's opaque pixels: a frame
// is drawn from that copy, as a run-length blit draws from its own. A cell gets no runs (it is
// drawn with drawMasked) when it does not lie whole inside the sheet, when drawMasked draws it
// about as fast (its opaque pixels are scattered, or its rows' spans of runs leave out too little
// of its width), or when its stream would take the sheet and its runs past the picture budget.
// The stream is at most the cell's opaque pixels plus one word per run and per row. Only the
// cells that keep runs take any memory, and only the first `columns` columns of cells are looked
// at (the frames the fight draws), so that a sheet cut into tiny cells costs nothing.
class SheetRuns {
public:
    // Whether a cell keeps its runs only where they draw faster, or always (for tests).
    enum class Keep { WhenFaster, Always };
    static constexpr int allColumns = 0x7fffffff;

    SheetRuns() = default;
    // The loop that finds the runs, one that canRun accepts, is the processor's fastest unless a
    // test picks another; every loop finds the same runs.
    SheetRuns(const Surface& sheet, int cellWidth, int cellHeight, Keep keep = Keep::WhenFaster,
              int columns = allColumns, MaskedLoop loop = fastestMaskedLoop());
    // The cells point into the words, which a move keeps and a copy would not.
    SheetRuns(SheetRuns&&) = default;
    SheetRuns& operator=(SheetRuns&&) = default;
    SheetRuns(const SheetRuns&) = delete;
    SheetRuns& operator=(const SheetRuns&) = delete;

    // The runs of the cell in that column and row, or null when it has none.
    const CellRuns* cell(int column, int row) const;

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // The memory the runs take: their streams and row tables.
    qsizetype bytes() const;
    // All the memory they take: with the cells that keep them, and their index.
    qsizetype memoryBytes() const;

private:
    friend class SheetRunsBuilder;
    struct FreeWords {
        void operator()(quint32* words) const { std::free(words); }
    };

    int m_columns = 0;
    int m_rows = 0;
    // The cells that keep runs, by their index (row * columns + column), in increasing order.
    std::vector<size_t> m_keptAt;
    std::vector<CellRuns> m_kept;
    // Every kept cell's stream followed by its row table, one cell after another.
    std::unique_ptr<quint32[], FreeWords> m_words;
    size_t m_wordCount = 0;
};

// Finds a sheet's runs a band at a time (a row of cells), as the sheet's rows are decoded, so
// that a band's pixels are read while the processor still holds them. The result is exactly
// SheetRuns(sheet, cellWidth, cellHeight, keep, columns) of the finished sheet. The bands are
// added in order, each once the rows it needs are complete, from the sheet being decoded, of the
// size it had when the runs were begun (a sheet of another size adds no band). All the memory it
// needs is taken when it is made: adding bands and finishing take none, and cannot fail.
class SheetRunsBuilder {
public:
    SheetRunsBuilder(const Surface& sheet, int cellWidth, int cellHeight,
                     SheetRuns::Keep keep = SheetRuns::Keep::WhenFaster,
                     int columns = SheetRuns::allColumns, MaskedLoop loop = fastestMaskedLoop());
    ~SheetRunsBuilder();
    SheetRunsBuilder(SheetRunsBuilder&&) noexcept;
    SheetRunsBuilder& operator=(SheetRunsBuilder&&) noexcept;

    // How many of the sheet's rows, from the top, the next band needs complete; 0 when no band
    // is left to add (every band is added, or no cell can keep runs).
    int rowsForNextBand() const;
    // Finds the runs of the next band's cells in the sheet.
    void addNextBand(const Surface& sheet);
    // Adds the bands left, from the sheet that must now be complete, and gives the runs. The
    // builder is spent.
    SheetRuns finish(const Surface& sheet);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Draws the w x h rectangle of src at (sx, sy) onto dst at (dx, dy) by the cell's runs, which
// must be the runs of exactly that rectangle (runs.width x runs.height = w x h), made from the
// pixels it holds now: the pixels come from the runs' packed copy, src gives only the clip. The
// result is that of drawMasked with the same arguments, clipping included: pixels outside dst
// or src are left out.
// The loop, one that canRun accepts, is the processor's fastest unless a test picks another.
void drawRuns(Surface& dst, int dx, int dy, const CellRuns& runs, const Surface& src, int sx,
              int sy, MaskedLoop loop = fastestMaskedLoop());

} // namespace dustmire
