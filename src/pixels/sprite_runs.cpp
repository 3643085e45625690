// Runs of opaque pixels per row of each sheet cell, and drawing a frame by them.
#include "pixels/sprite_runs.h"

#include "pixels/masked_rows.h"

#include "pixels/picture_budget.h"

#include <algorithm>
#include <cstring>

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
// Up to this width drawMasked's rows take at most four vector blocks with no branch, which the
// processor predicts perfectly; runs of varied length cost a mispredicted branch now and then
// and lose (a 50-pixel-wide frame draws in about 1.4 x the time by runs, a 64-wide one in 0.8 x).
constexpr int narrowCell = 56;
// The runs pay when the rows' spans cover at most this share of the cell's vector blocks.
constexpr double spanShare = 0.8;

const quint32* row(const Surface& surface, int y) {
    return reinterpret_cast<const quint32*>(surface.image().constScanLine(y));
}

} // namespace

SheetRuns::SheetRuns(const Surface& sheet, int cellWidth, int cellHeight, Keep keep, int columns) {
    // A header holds a column and a length in 16 bits each.
    if (cellWidth <= 0 || cellHeight <= 0 || cellWidth > 0xffff)
        return;
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    m_columns = std::min(sheet.width() / cellWidth, std::max(columns, 0));
    m_rows = sheet.height() / cellHeight;
    // Narrow cells draw faster masked: none keeps runs, and none costs a byte.
    if (keep == Keep::WhenFaster && cellWidth <= narrowCell)
        return;
    // The sheet and its runs, with the cells' bookkeeping, stay within one picture's budget.
    const qint64 room = std::max<qint64>(0, pictureBudgetBytes - sheet.image().sizeInBytes());
    const size_t streamLimit = size_t(room) / sizeof(quint32);
    // Where each kept cell's stream and row table begin, until the stream stops moving.
    std::vector<std::pair<size_t, size_t>> startsAt;
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const size_t streamBefore = m_stream.size(), rowsBefore = m_rowAt.size();
            if (addCell(sheet, c * cellWidth, r * cellHeight, keep, streamLimit)) {
                m_keptAt.push_back(size_t(r) * size_t(m_columns) + size_t(c));
                startsAt.emplace_back(streamBefore, rowsBefore);
            } else {
                m_stream.resize(streamBefore);
                m_rowAt.resize(rowsBefore);
            }
        }
    }
    m_stream.shrink_to_fit();
    m_rowAt.shrink_to_fit();
    m_keptAt.shrink_to_fit();
    // The stream and the tables are complete and stay put from here on: point the cells in.
    m_kept.reserve(startsAt.size());
    for (const auto& [streamAt, rowAtAt] : startsAt)
        m_kept.push_back(
            {cellWidth, cellHeight, m_stream.data() + streamAt, m_rowAt.data() + rowAtAt});
}

bool SheetRuns::addCell(const Surface& sheet, int left, int top, Keep keep, size_t streamLimit) {
    const size_t streamBefore = m_stream.size();
    const size_t budget = keep == Keep::Always
                              ? size_t(-1)
                              : size_t(m_cellWidth) * size_t(m_cellHeight) / pixelsPerRun + 1;
    size_t runs = 0;
    long long spanBlocks = 0;
    for (int y = 0; y < m_cellHeight; ++y) {
        m_rowAt.push_back(quint32(m_stream.size() - streamBefore));
        const quint32* line = row(sheet, top + y) + left;
        int x = 0, spanFrom = -1, spanTo = 0;
        while (x < m_cellWidth) {
            while (x < m_cellWidth && (line[x] & colourBits) == 0)
                ++x;
            if (x == m_cellWidth)
                break;
            const int start = x;
            while (x < m_cellWidth && (line[x] & colourBits) != 0)
                ++x;
            if (++runs > budget || wordsUsed() + size_t(x - start) + 2 > streamLimit)
                return false;
            m_stream.push_back(quint32(start) | quint32(x - start) << 16);
            for (int i = start; i < x; ++i)
                m_stream.push_back(line[i] | opaque);
            if (spanFrom < 0)
                spanFrom = start;
            spanTo = x;
        }
        m_stream.push_back(0); // the row's end
        if (wordsUsed() > streamLimit)
            return false;
        if (spanFrom >= 0)
            spanBlocks += (spanTo - spanFrom + 15) / 16;
    }
    const long long cellBlocks = (long long)m_cellHeight * ((m_cellWidth + 15) / 16);
    return keep == Keep::Always || double(spanBlocks) <= spanShare * double(cellBlocks);
}

size_t SheetRuns::wordsUsed() const {
    // A kept cell's place in the index, its CellRuns, and where it began while they are found.
    constexpr size_t wordsPerCell = (2 * sizeof(size_t) + sizeof(CellRuns)) / sizeof(quint32) + 1;
    return m_stream.size() + m_rowAt.size() + m_keptAt.size() * wordsPerCell;
}

const CellRuns* SheetRuns::cell(int column, int row) const {
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return nullptr;
    const size_t index = size_t(row) * size_t(m_columns) + size_t(column);
    const auto at = std::lower_bound(m_keptAt.begin(), m_keptAt.end(), index);
    if (at == m_keptAt.end() || *at != index)
        return nullptr;
    return &m_kept[size_t(at - m_keptAt.begin())];
}

qsizetype SheetRuns::bytes() const {
    return qsizetype((m_stream.capacity() + m_rowAt.capacity()) * sizeof(quint32));
}

qsizetype SheetRuns::memoryBytes() const {
    return bytes() +
           qsizetype(m_keptAt.capacity() * sizeof(size_t) + m_kept.capacity() * sizeof(CellRuns));
}

namespace {

// The clipped part of a cell to draw: rows [y0, y1) and columns [x0, x1) of the cell. The
// stream starts at row y0; d points at the destination pixel of the cell's (0, y0).
struct RunsDraw {
    const quint32* stream;
    quint32* d;
    qsizetype dStride;
    int x0, x1, rows;
};

int columnOf(quint32 header) {
    return int(header & 0xffffu);
}
int lengthOf(quint32 header) {
    return int(header >> 16);
}

// The part of a run inside columns [x0, x1): where it lands in the row at d, where its pixels
// are (the run's own start at p), and how many; none when n <= 0.
struct RunCopy {
    quint32* to;
    const quint32* s;
    int n;
};

__attribute__((always_inline)) inline RunCopy clipRun(quint32 header, const quint32* p, quint32* d,
                                                      int x0, int x1) {
    const int x = columnOf(header);
    const int from = std::max(x, x0);
    return {d + from, p + (from - x), std::min(x + lengthOf(header), x1) - from};
}

void drawRunsPlain(const RunsDraw& r) {
    const quint32* p = r.stream;
    quint32* d = r.d;
    for (int y = 0; y < r.rows; ++y, d += r.dStride) {
        for (quint32 header = *p++; lengthOf(header) != 0; p += lengthOf(header), header = *p++) {
            const RunCopy run = clipRun(header, p, d, r.x0, r.x1);
            if (run.n > 0)
                std::memcpy(run.to, run.s, size_t(run.n) * sizeof(quint32));
        }
    }
}

#ifdef DUSTMIRE_X86_SIMD

// Eight pixels, unaligned.
__attribute__((target("avx512f"), always_inline)) inline void copy8x(quint32* d, const quint32* s) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
}

// Runs longer than this many pixels store by aligned lines: past it, stores that never split a
// cache line pay for the masks (the body rows of a 120 x 110 figure draw faster by them).
constexpr int longRun = 64;

// The aligned 16-pixel blocks 0 to 3 from line, each stored under its 16 bits of lanes.
__attribute__((target("avx512f"), always_inline)) inline void
copyFourLines(quint32* line, const quint32* s, quint64 lanes) {
    for (int block = 0; block < 4; ++block) {
        const auto m = static_cast<__mmask16>(lanes >> (16 * block));
        _mm512_mask_store_epi32(line + 16 * block, m, _mm512_maskz_loadu_epi32(m, s + 16 * block));
    }
}

// A run is copied as a memcpy copies a short block: by 32-byte blocks from its start and from
// its end, overlapping in the middle, so that a run costs one branch on its size class (and a
// loop only past 32 pixels); up to 8 pixels take one masked block, and long runs go by aligned
// lines. No pixel outside the run is touched. The stream is fetched a little ahead of its use:
// it is read once per draw and the destination's lines compete with it for the first cache.
__attribute__((target("avx512f"))) void drawRunsAvx512(const RunsDraw& r) {
    const quint32* p = r.stream;
    quint32* d = r.d;
    const int x0 = r.x0, x1 = r.x1, rows = r.rows;
    const qsizetype dStride = r.dStride;
    for (int y = 0; y < rows; ++y, d += dStride) {
        for (quint32 header = *p++; lengthOf(header) != 0; p += lengthOf(header), header = *p++) {
            const auto [to, s, n] = clipRun(header, p, d, x0, x1);
            if (n <= 0)
                continue;
            _mm_prefetch(reinterpret_cast<const char*>(p + 128), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(p + 144), _MM_HINT_T0);
            if (n <= 8) {
                const auto rest = static_cast<__mmask16>((1u << n) - 1);
                _mm512_mask_storeu_epi32(to, rest, _mm512_maskz_loadu_epi32(rest, s));
            } else if (n <= 16) {
                copy8x(to, s);
                copy8x(to + n - 8, s + n - 8);
            } else if (n <= 32) {
                copy8x(to, s);
                copy8x(to + 8, s + 8);
                copy8x(to + n - 16, s + n - 16);
                copy8x(to + n - 8, s + n - 8);
            } else if (n <= longRun) {
                for (int i = 0; i < n - 32; i += 32) {
                    copy8x(to + i, s + i);
                    copy8x(to + i + 8, s + i + 8);
                    copy8x(to + i + 16, s + i + 16);
                    copy8x(to + i + 24, s + i + 24);
                }
                copy8x(to + n - 32, s + n - 32);
                copy8x(to + n - 24, s + n - 24);
                copy8x(to + n - 16, s + n - 16);
                copy8x(to + n - 8, s + n - 8);
            } else {
                // By the destination's 64-byte lines, four at a time, each under a mask that
                // takes only the run's pixels.
                const int lead = int((reinterpret_cast<quintptr>(to) >> 2) & 15);
                quint32* line = to - lead;
                const quint32* from = s - lead;
                int left = n + lead; // pixels from the first line's start to the run's end
                quint64 lanes = ~quint64(0) << lead;
                for (; left > 64; left -= 64, line += 64, from += 64, lanes = ~quint64(0))
                    copyFourLines(line, from, lanes);
                copyFourLines(line, from, lanes & ((quint64(1) << (left - 1) << 1) - 1));
            }
        }
    }
}

// Eight pixels at a time; the last, partial block is the full block that ends the run, which
// writes a few pixels twice with the same values. Runs shorter than eight take four at a time
// the same way, and the shortest go one by one.
__attribute__((target("avx2"), always_inline)) inline void copy8(quint32* d, const quint32* s) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
}

__attribute__((target("avx2"), always_inline)) inline void copy4(quint32* d, const quint32* s) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
}

__attribute__((target("avx2"))) void drawRunsAvx2(const RunsDraw& r) {
    const quint32* p = r.stream;
    quint32* d = r.d;
    const int x0 = r.x0, x1 = r.x1, rows = r.rows;
    const qsizetype dStride = r.dStride;
    for (int y = 0; y < rows; ++y, d += dStride) {
        for (quint32 header = *p++; lengthOf(header) != 0; p += lengthOf(header), header = *p++) {
            const auto [to, s, n] = clipRun(header, p, d, x0, x1);
            if (n >= 8) {
                for (int i = 0; i < n - 8; i += 8)
                    copy8(to + i, s + i);
                copy8(to + n - 8, s + n - 8);
            } else if (n >= 4) {
                copy4(to, s);
                copy4(to + n - 4, s + n - 4);
            } else {
                for (int i = 0; i < n; ++i)
                    to[i] = s[i];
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
    const qsizetype dStride = to.bytesPerLine() / 4;
    const RunsDraw draw{runs.stream + runs.rowAt[y0],
                        d + (qsizetype(dy) + y0) * dStride + dx,
                        dStride,
                        int(x0),
                        int(x1),
                        int(y1 - y0)};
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
