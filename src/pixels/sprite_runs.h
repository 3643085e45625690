// Sprite sheets kept as runs of opaque pixels, so that a frame is drawn by copying only the
// pixels it shows instead of testing every pixel of its rectangle.
#pragma once

#include "pixels/masked_rows.h"
#include "pixels/surface.h"

#include <vector>

namespace dustmire {

// Pixels x .. x + length - 1 of one row, counted from the cell's left edge, all opaque.
struct PixelRun {
    int x;
    int length;
};

// The runs of one cell of a sheet: row y's runs are runs[rowStart[y]] .. runs[rowStart[y + 1] - 1].
struct CellRuns {
    int width = 0;
    int height = 0;
    const int* rowStart = nullptr;
    const PixelRun* runs = nullptr;
};

// The runs of every cell of a sheet cut into a grid of equal cells from its top-left corner,
// found once when the sheet is loaded. A cell gets no runs (it is drawn with drawMasked) when it
// does not lie whole inside the sheet, or when drawMasked draws it about as fast: its opaque
// pixels are scattered, it is narrow (up to 64 pixels drawMasked's row is four vector blocks
// with no branch), or its rows' spans of runs leave out too little of its width.
class SheetRuns {
public:
    // Whether a cell keeps its runs only where they draw faster, or always (for tests).
    enum class Keep { WhenFaster, Always };

    SheetRuns() = default;
    SheetRuns(const Surface& sheet, int cellWidth, int cellHeight, Keep keep = Keep::WhenFaster);
    // The cells point into the tables, which a move keeps and a copy would not.
    SheetRuns(SheetRuns&&) = default;
    SheetRuns& operator=(SheetRuns&&) = default;
    SheetRuns(const SheetRuns&) = delete;
    SheetRuns& operator=(const SheetRuns&) = delete;

    // The runs of the cell in that column and row, or null when it has none.
    const CellRuns* cell(int column, int row) const;

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

private:
    bool addCell(const Surface& sheet, int left, int top, Keep keep);

    int m_columns = 0;
    int m_rows = 0;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    std::vector<CellRuns> m_cells;    // column-major within each row of cells; width 0 = none
    std::vector<int> m_rowStarts;     // every cell's rowStart table, one after another
    std::vector<PixelRun> m_runs;     // every cell's runs, one after another
    std::vector<size_t> m_rowStartAt; // where each cell's table begins in m_rowStarts
    std::vector<size_t> m_runsAt;     // where each cell's runs begin in m_runs
};

// Draws the w x h rectangle of src at (sx, sy) onto dst at (dx, dy) by the cell's runs, which
// must be the runs of exactly that rectangle (runs.width x runs.height = w x h). The result is
// that of drawMasked with the same arguments, clipping included: pixels outside dst are left out.
// The loop, one that canRun accepts, is the processor's fastest unless a test picks another.
void drawRuns(Surface& dst, int dx, int dy, const CellRuns& runs, const Surface& src, int sx,
              int sy, MaskedLoop loop = fastestMaskedLoop());

} // namespace dustmire
