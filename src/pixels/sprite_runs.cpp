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
// Up to this width drawMasked's rows take a fixed few vector blocks, which the processor
// predicts perfectly; spans of varied length cost a mispredicted branch a row and lose.
constexpr int narrowCell = 64;
// The runs pay when the rows' spans cover at most this share of the cell's vector blocks.
constexpr double spanShare = 0.8;

const quint32* row(const Surface& surface, int y) {
    return reinterpret_cast<const quint32*>(surface.image().constScanLine(y));
}

} // namespace

SheetRuns::SheetRuns(const Surface& sheet, int cellWidth, int cellHeight, Keep keep) {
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
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const size_t index = size_t(r) * size_t(m_columns) + size_t(c);
            const size_t rowStartsBefore = m_rowStarts.size(), runsBefore = m_runs.size();
            m_rowStartAt[index] = rowStartsBefore;
            m_runsAt[index] = runsBefore;
            if (addCell(sheet, c * cellWidth, r * cellHeight, keep)) {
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

bool SheetRuns::addCell(const Surface& sheet, int left, int top, Keep keep) {
    if (keep == Keep::WhenFaster && m_cellWidth <= narrowCell)
        return false;
    const size_t firstRun = m_runs.size();
    const size_t budget = keep == Keep::Always
                              ? size_t(-1)
                              : size_t(m_cellWidth) * size_t(m_cellHeight) / pixelsPerRun + 1;
    long long spanBlocks = 0;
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
        const int rowFirst = m_rowStarts.back();
        const int rowEnd = int(m_runs.size() - firstRun);
        if (rowEnd > rowFirst) {
            const PixelRun& a = m_runs[firstRun + size_t(rowFirst)];
            const PixelRun& b = m_runs[firstRun + size_t(rowEnd) - 1];
            spanBlocks += (b.x + b.length - a.x + 15) / 16;
        }
    }
    m_rowStarts.push_back(int(m_runs.size() - firstRun));
    const long long cellBlocks = (long long)m_cellHeight * ((m_cellWidth + 15) / 16);
    return keep == Keep::Always || double(spanBlocks) <= spanShare * double(cellBlocks);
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
    // Everything in locals: the stores go through pixel pointers, which the compiler must
    // otherwise assume may change the description's fields.
    quint32* const dBase = r.d;
    const quint32* const sBase = r.s;
    const int* const rowStart = r.runs.rowStart;
    const PixelRun* const runs = r.runs.runs;
    const qsizetype dStride = r.dStride, sStride = r.sStride;
    const int x0 = r.x0, x1 = r.x1, y1 = r.y1;
    qsizetype dAt = r.dAt + r.y0 * dStride, sAt = r.sAt + r.y0 * sStride;
    for (int y = r.y0; y < y1; ++y, dAt += dStride, sAt += sStride) {
        const int first = rowStart[y], last = rowStart[y + 1] - 1;
        if (last < first)
            continue;
        int x = std::max(runs[first].x, x0);
        const int to = std::min(runs[last].x + runs[last].length, x1);
        if (x >= to)
            continue;
        quint32* d = dBase + (dAt + x);
        const quint32* s = sBase + (sAt + x);
        int n = to - x;
        if (n > 32) {
            // A long span first fills up to the destination's next 64-byte boundary, so that its
            // whole blocks store aligned: an unaligned block spans two cache lines.
            const int head = int((-reinterpret_cast<quintptr>(d) >> 2) & 15);
            const auto lead = static_cast<__mmask16>((1u << head) - 1);
            const __m512i pixels = _mm512_maskz_loadu_epi32(lead, s);
            _mm512_mask_storeu_epi32(d, _mm512_mask_test_epi32_mask(lead, pixels, colour),
                                     _mm512_or_si512(pixels, alpha));
            d += head;
            s += head;
            n -= head;
            for (; n >= 16; n -= 16, d += 16, s += 16) {
                const __m512i block = _mm512_loadu_si512(s);
                _mm512_mask_store_epi32(d, _mm512_test_epi32_mask(block, colour),
                                        _mm512_or_si512(block, alpha));
            }
        }
        for (; n >= 16; n -= 16, d += 16, s += 16) {
            const __m512i pixels = _mm512_loadu_si512(s);
            _mm512_mask_storeu_epi32(d, _mm512_test_epi32_mask(pixels, colour),
                                     _mm512_or_si512(pixels, alpha));
        }
        if (n > 0) {
            const auto rest = static_cast<__mmask16>((1u << n) - 1);
            const __m512i pixels = _mm512_maskz_loadu_epi32(rest, s);
            _mm512_mask_storeu_epi32(d, _mm512_mask_test_epi32_mask(rest, pixels, colour),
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
