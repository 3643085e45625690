// Runs of opaque pixels per row of each sheet cell, and drawing a frame by them.
#include "pixels/sprite_runs.h"

#include "pixels/masked_rows.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#define DUSTMIRE_X86_SIMD 1
#include <immintrin.h>
#endif

namespace dustmire {

namespace {

constexpr quint32 opaque = 0xff000000u;     // the alpha byte of every RGB32 pixel
constexpr quint32 colourBits = 0x00ffffffu; // red, green and blue; all 0 is transparent

// A run costs about as much to start as this many pixels of drawMasked's per-pixel test; a cell
// with more runs than its area allows at that price is drawn with drawMasked.
constexpr int pixelsPerRun = 12;

const quint32* row(const Surface& surface, int y) {
    return reinterpret_cast<const quint32*>(surface.image().constScanLine(y));
}

} // namespace

SheetRuns::SheetRuns(const Surface& sheet, int cellWidth, int cellHeight, Scattered scattered) {
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    m_columns = sheet.width() / cellWidth;
    m_rows = sheet.height() / cellHeight;
    const size_t cells = size_t(m_columns) * size_t(m_rows);
    m_cells.resize(cells);
    m_rowStartAt.resize(cells);
    m_runsAt.resize(cells);
    const size_t budget = scattered == Scattered::KeepRuns
                              ? size_t(-1)
                              : size_t(cellWidth) * size_t(cellHeight) / pixelsPerRun + 1;
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const size_t index = size_t(r) * size_t(m_columns) + size_t(c);
            const size_t rowStartsBefore = m_rowStarts.size(), runsBefore = m_runs.size();
            m_rowStartAt[index] = rowStartsBefore;
            m_runsAt[index] = runsBefore;
            if (addCell(sheet, c * cellWidth, r * cellHeight, budget)) {
                m_cells[index].width = cellWidth;
                m_cells[index].height = cellHeight;
            } else {
                m_rowStarts.resize(rowStartsBefore);
                m_runs.resize(runsBefore);
            }
        }
    }
    m_rowStarts.shrink_to_fit();
    m_runs.shrink_to_fit();
    // The tables are complete and stay put from here on: point the cells into them.
    for (size_t index = 0; index < cells; ++index) {
        if (m_cells[index].width == 0)
            continue;
        m_cells[index].rowStart = m_rowStarts.data() + m_rowStartAt[index];
        m_cells[index].runs = m_runs.data() + m_runsAt[index];
    }
    m_rowStartAt = {};
    m_runsAt = {};
}

bool SheetRuns::addCell(const Surface& sheet, int left, int top, size_t budget) {
    const size_t firstRun = m_runs.size();
    for (int y = 0; y < m_cellHeight; ++y) {
        m_rowStarts.push_back(int(m_runs.size() - firstRun));
        const quint32* line = row(sheet, top + y) + left;
        int x = 0;
        while (x < m_cellWidth) {
            while (x < m_cellWidth && (line[x] & colourBits) == 0)
                ++x;
            if (x == m_cellWidth)
                break;
            const int start = x;
            while (x < m_cellWidth && (line[x] & colourBits) != 0)
                ++x;
            m_runs.push_back({start, x - start});
            if (m_runs.size() - firstRun > budget)
                return false;
        }
    }
    m_rowStarts.push_back(int(m_runs.size() - firstRun));
    return true;
}

const CellRuns* SheetRuns::cell(int column, int row) const {
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return nullptr;
    const CellRuns& runs = m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
    return runs.width > 0 ? &runs : nullptr;
}

namespace {

// The clipped part of a cell to draw: rows [y0, y1) and columns [x0, x1) of the cell. The cell's
// pixel (x, y) is at index dAt + y * dStride + x of d and sAt + y * sStride + x of s; only the
// pixels inside the clip are touched, and their alpha byte is set as drawMasked sets it.
struct RunsDraw {
    const CellRuns& runs;
    quint32* d;
    qsizetype dAt, dStride;
    const quint32* s;
    qsizetype sAt, sStride;
    int x0, x1, y0, y1;
};

void drawRunsPlain(const RunsDraw& r) {
    for (int y = r.y0; y < r.y1; ++y) {
        quint32* d = r.d + (r.dAt + y * r.dStride);
        const quint32* s = r.s + (r.sAt + y * r.sStride);
        const PixelRun* end = r.runs.runs + r.runs.rowStart[y + 1];
        for (const PixelRun* run = r.runs.runs + r.runs.rowStart[y]; run != end; ++run) {
            const int from = std::max(run->x, r.x0);
            const int to = std::min(run->x + run->length, r.x1);
            for (int x = from; x < to; ++x)
                d[x] = s[x] | opaque;
        }
    }
}

#ifdef DUSTMIRE_X86_SIMD

// Each row's runs lie between the first run's start and the last run's end; that span is drawn
// sixteen pixels at a time as drawMasked draws, the black pixels between runs tested out by a
// mask and the store taking only the others. Short runs and their gaps then cost no branch
// each, and a row costs its span's blocks, a fraction of the cell's width on a figure.
__attribute__((target("avx512f"))) void drawRunsAvx512(const RunsDraw& r) {
    const __m512i colour = _mm512_set1_epi32(int(colourBits));
    const __m512i alpha = _mm512_set1_epi32(int(opaque));
    for (int y = r.y0; y < r.y1; ++y) {
        const int first = r.runs.rowStart[y], last = r.runs.rowStart[y + 1] - 1;
        if (last < first)
            continue;
        int x = std::max(r.runs.runs[first].x, r.x0);
        const int to = std::min(r.runs.runs[last].x + r.runs.runs[last].length, r.x1);
        quint32* d = r.d + (r.dAt + y * r.dStride);
        const quint32* s = r.s + (r.sAt + y * r.sStride);
        for (; x + 16 <= to; x += 16) {
            const __m512i pixels = _mm512_loadu_si512(s + x);
            _mm512_mask_storeu_epi32(d + x, _mm512_test_epi32_mask(pixels, colour),
                                     _mm512_or_si512(pixels, alpha));
        }
        if (x < to) {
            const auto rest = static_cast<__mmask16>((1u << (to - x)) - 1);
            const __m512i pixels = _mm512_maskz_loadu_epi32(rest, s + x);
            _mm512_mask_storeu_epi32(d + x, _mm512_mask_test_epi32_mask(rest, pixels, colour),
                                     _mm512_or_si512(pixels, alpha));
        }
    }
}

// Eight pixels at a time; the last, partial block is the full block that ends the run, which
// writes a few pixels twice with the same values. Runs shorter than eight take four at a time
// the same way, and the shortest go one by one.
__attribute__((target("avx2"), always_inline)) inline void copy8(quint32* d, const quint32* s) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)),
                                        _mm256_set1_epi32(int(opaque))));
}

__attribute__((target("avx2"), always_inline)) inline void copy4(quint32* d, const quint32* s) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                                  _mm_set1_epi32(int(opaque))));
}

__attribute__((target("avx2"))) void drawRunsAvx2(const RunsDraw& r) {
    for (int y = r.y0; y < r.y1; ++y) {
        quint32* d = r.d + (r.dAt + y * r.dStride);
        const quint32* s = r.s + (r.sAt + y * r.sStride);
        const PixelRun* end = r.runs.runs + r.runs.rowStart[y + 1];
        for (const PixelRun* run = r.runs.runs + r.runs.rowStart[y]; run != end; ++run) {
            const int from = std::max(run->x, r.x0);
            const int to = std::min(run->x + run->length, r.x1);
            const int n = to - from;
            if (n >= 8) {
                for (int x = from; x < to - 8; x += 8)
                    copy8(d + x, s + x);
                copy8(d + to - 8, s + to - 8);
            } else if (n >= 4) {
                copy4(d + from, s + from);
                copy4(d + to - 4, s + to - 4);
            } else {
                for (int x = from; x < to; ++x)
                    d[x] = s[x] | opaque;
            }
        }
    }
}

#endif

} // namespace

void drawRuns(Surface& dst, int dx, int dy, const CellRuns& runs, const Surface& src, int sx,
              int sy, MaskedLoop loop) {
    if (runs.width <= 0 || runs.height <= 0)
        return;
    QImage& to = dst.image();
    const QImage& from = src.image();
    if (to.constBits() == from.constBits()) {
        // Onto itself: the masked copy knows how to take the frame out first.
        drawMasked(dst, dx, dy, runs.width, runs.height, src, sx, sy);
        return;
    }
    // The part of the cell that lands inside both surfaces, in cell coordinates; 64 bits so
    // that no sum can overflow.
    using Wide = long long;
    const Wide x0 = std::max({Wide(0), -Wide(dx), -Wide(sx)});
    const Wide y0 = std::max({Wide(0), -Wide(dy), -Wide(sy)});
    const Wide x1 = std::min({Wide(runs.width), Wide(dst.width()) - dx, Wide(src.width()) - sx});
    const Wide y1 = std::min({Wide(runs.height), Wide(dst.height()) - dy, Wide(src.height()) - sy});
    if (x0 >= x1 || y0 >= y1)
        return;
    quint32* d = reinterpret_cast<quint32*>(to.bits()); // bits() first: a shared image detaches
    const quint32* s = reinterpret_cast<const quint32*>(from.constBits());
    const qsizetype dStride = to.bytesPerLine() / 4;
    const qsizetype sStride = from.bytesPerLine() / 4;
    const RunsDraw draw{runs,    d,       qsizetype(dy) * dStride + dx,
                        dStride, s,       qsizetype(sy) * sStride + sx,
                        sStride, int(x0), int(x1),
                        int(y0), int(y1)};
#ifdef DUSTMIRE_X86_SIMD
    if (loop == MaskedLoop::Avx512)
        return drawRunsAvx512(draw);
    if (loop == MaskedLoop::Avx2)
        return drawRunsAvx2(draw);
#else
    (void)loop;
#endif
    drawRunsPlain(draw);
}

} // namespace dustmire
