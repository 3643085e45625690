// Runs of opaque pixels per row of each sheet cell, and drawing a frame by them.
#include "pixels/sprite_runs.h"

#include "pixels/masked_rows.h"

#include "pixels/fresh_pages.h"
#include "pixels/picture_budget.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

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

// The runs of one row of a cell: how many, and the span from the first's start to the last's end.
struct RowRuns {
    int runs = 0;
    int spanFrom = -1; // none when the row has no run
    int spanTo = 0;
};

// Writes the runs of the row of `width` pixels at line, each its header then its pixels with
// the alpha byte set, then the row's end, at out; returns the end of what it wrote. `bits` has
// room for one bit per pixel, in 64-bit words.
using RowWriter = quint32* (*)(const quint32* line, int width, quint64* bits, quint32* out,
                               RowRuns& row);

__attribute__((always_inline)) inline quint32 header(int start, int end) {
    return quint32(start) | quint32(end - start) << 16;
}

__attribute__((always_inline)) inline void noteRun(RowRuns& row, int start, int end) {
    ++row.runs;
    if (row.spanFrom < 0)
        row.spanFrom = start;
    row.spanTo = end;
}

// The portable loop: pixel by pixel.
quint32* writeRowPlain(const quint32* line, int width, quint64*, quint32* out, RowRuns& row) {
    row = {};
    int x = 0;
    for (;;) {
        while (x < width && (line[x] & colourBits) == 0)
            ++x;
        if (x == width)
            break;
        const int start = x;
        quint32* at = out++;
        while (x < width && (line[x] & colourBits) != 0)
            *out++ = line[x++] | opaque;
        *at = header(start, x);
        noteRun(row, start, x);
    }
    *out++ = 0;
    return out;
}

#ifdef DUSTMIRE_X86_SIMD

// The runs in a row's bits (bit x set when pixel x is opaque, none set past the row), found a
// word of 64 pixels at a time.
class RunBits {
public:
    RunBits(const quint64* bits, int words) : m_bits(bits), m_words(words) {}

    // The next run's columns [start, end); false when there is none.
    __attribute__((always_inline)) bool next(int& start, int& end) {
        int word = m_x >> 6;
        if (word >= m_words)
            return false;
        quint64 set = m_bits[word] & (~quint64(0) << (m_x & 63));
        while (set == 0) {
            if (++word == m_words)
                return false;
            set = m_bits[word];
        }
        start = word * 64 + __builtin_ctzll(set);
        quint64 clear = ~m_bits[word] & (~quint64(0) << (start & 63));
        while (clear == 0) {
            if (++word == m_words)
                break; // the run ends with the last word: the row is a whole number of words
            clear = ~m_bits[word];
        }
        end = clear == 0 ? m_words * 64 : word * 64 + __builtin_ctzll(clear);
        m_x = end;
        return true;
    }

private:
    const quint64* m_bits;
    int m_words;
    int m_x = 0;
};

// Sixteen pixels at a time: the opaque ones found by one test of the colour bits, and each run
// copied under the alpha byte by whole blocks and a masked last one. No pixel past the row is
// read and nothing past the run is written.
__attribute__((target("avx512f"))) quint32*
writeRowAvx512(const quint32* line, int width, quint64* bits, quint32* out, RowRuns& row) {
    const __m512i colour = _mm512_set1_epi32(int(colourBits));
    const __m512i alpha = _mm512_set1_epi32(int(opaque));
    const int words = (width + 63) / 64;
    for (int word = 0, x = 0; word < words; ++word) {
        quint64 set = 0;
        for (int block = 0; block < 4 && x < width; ++block, x += 16) {
            const int n = std::min(16, width - x);
            const auto lanes = static_cast<__mmask16>((1u << n) - 1);
            const __mmask16 on = _mm512_mask_test_epi32_mask(
                lanes, _mm512_maskz_loadu_epi32(lanes, line + x), colour);
            set |= quint64(on) << (16 * block);
        }
        bits[word] = set;
    }
    row = {};
    RunBits runs(bits, words);
    int start, end;
    while (runs.next(start, end)) {
        *out++ = header(start, end);
        const quint32* s = line + start;
        const int n = end - start;
        int i = 0;
        for (; i + 16 <= n; i += 16)
            _mm512_storeu_si512(out + i, _mm512_or_si512(_mm512_loadu_si512(s + i), alpha));
        if (i < n) {
            const auto lanes = static_cast<__mmask16>((1u << (n - i)) - 1);
            _mm512_mask_storeu_epi32(
                out + i, lanes, _mm512_or_si512(_mm512_maskz_loadu_epi32(lanes, s + i), alpha));
        }
        out += n;
        noteRun(row, start, end);
    }
    *out++ = 0;
    return out;
}

// The lanes of eight below n (n from 0 to 8), as AVX2's masked loads and stores take them.
__attribute__((target("avx2"), always_inline)) inline __m256i lanesBelow(int n) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Eight pixels at a time, as the AVX-512 loop does sixteen.
__attribute__((target("avx2"))) quint32* writeRowAvx2(const quint32* line, int width, quint64* bits,
                                                      quint32* out, RowRuns& row) {
    const __m256i colour = _mm256_set1_epi32(int(colourBits));
    const __m256i alpha = _mm256_set1_epi32(int(opaque));
    const __m256i zero = _mm256_setzero_si256();
    const int words = (width + 63) / 64;
    for (int word = 0, x = 0; word < words; ++word) {
        quint64 set = 0;
        for (int block = 0; block < 8 && x < width; ++block, x += 8) {
            const int n = std::min(8, width - x);
            const __m256i pixels =
                n == 8
                    ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + x))
                    : _mm256_maskload_epi32(reinterpret_cast<const int*>(line + x), lanesBelow(n));
            const __m256i black = _mm256_cmpeq_epi32(_mm256_and_si256(pixels, colour), zero);
            const auto on = quint64(~_mm256_movemask_ps(_mm256_castsi256_ps(black)) & 0xff) &
                            ((quint64(1) << n) - 1);
            set |= on << (8 * block);
        }
        bits[word] = set;
    }
    row = {};
    RunBits runs(bits, words);
    int start, end;
    while (runs.next(start, end)) {
        *out++ = header(start, end);
        const quint32* s = line + start;
        const int n = end - start;
        int i = 0;
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(out + i),
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)),
                                alpha));
        if (i < n) {
            const __m256i lanes = lanesBelow(n - i);
            _mm256_maskstore_epi32(
                reinterpret_cast<int*>(out + i), lanes,
                _mm256_or_si256(_mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), lanes),
                                alpha));
        }
        out += n;
        noteRun(row, start, end);
    }
    *out++ = 0;
    return out;
}

#endif

RowWriter rowWriter(MaskedLoop loop) {
#ifdef DUSTMIRE_X86_SIMD
    if (loop == MaskedLoop::Avx512)
        return writeRowAvx512;
    if (loop == MaskedLoop::Avx2)
        return writeRowAvx2;
#else
    (void)loop;
#endif
    return writeRowPlain;
}

// Readies the pages of the words ahead of the writing, a block of them at a time, so that the
// system maps them in one call each instead of one fault per page (a third of the time the runs
// of a large sheet take). Where the system cannot, the pages come by faults as they are written.
class PagesAhead {
public:
    PagesAhead() = default;
    PagesAhead(quint32* words, size_t count) {
        const quintptr page = systemPageBytes();
        const auto from = reinterpret_cast<quintptr>(words);
        const auto to = reinterpret_cast<quintptr>(words + count);
        m_ready = (from + page - 1) & ~(page - 1);
        m_end = to & ~(page - 1);
    }

    // Makes the pages up to `upTo` ready, and a block more.
    void before(const quint32* upTo) {
        const auto at = reinterpret_cast<quintptr>(upTo);
        if (at <= m_ready || m_ready >= m_end)
            return;
        const quintptr page = systemPageBytes();
        const quintptr to = std::min(m_end, (at + blockBytes + page - 1) & ~(page - 1));
        if (!readyPagesForWriting(reinterpret_cast<void*>(m_ready), to - m_ready))
            m_end = 0; // not on this system
        m_ready = to;
    }

private:
    static constexpr quintptr blockBytes = 256 * 1024;
    quintptr m_ready = 0, m_end = 0;
};

// A kept cell's place in the index, its CellRuns, and where it began while the runs are found,
// in 32-bit words: the runs and this bookkeeping stay within the picture budget together.
constexpr size_t wordsPerCell = (2 * sizeof(size_t) + sizeof(CellRuns)) / sizeof(quint32) + 1;

} // namespace

// Everything the runs of a sheet are found with, from the first band to the last.
struct SheetRunsBuilder::State {
    SheetRuns runs; // its grid and kept cells so far; the cells are pointed in at the end
    QSize sheetSize;
    int cellWidth = 0, cellHeight = 0;
    size_t w = 0, h = 0;
    size_t runBudget = 0, streamLimit = 0, cellMost = 0;
    double spanLimit = 0;
    RowWriter writeRow = writeRowPlain;
    quint32* words = nullptr; // held by runs.m_words
    PagesAhead pages;
    std::vector<quint64> bits;
    std::vector<quint32> rowAt;
    // Where each kept cell's stream and row table begin in the words.
    std::vector<std::pair<size_t, size_t>> startsAt;
    size_t used = 0; // the words of the kept cells
    int nextBand = 0;
    int bands = 0; // the rows of cells looked at: none when no cell can keep runs
};

SheetRunsBuilder::SheetRunsBuilder(const Surface& sheet, int cellWidth, int cellHeight,
                                   SheetRuns::Keep keep, int columns, MaskedLoop loop)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    SheetRuns& runs = s.runs;
    s.sheetSize = sheet.size();
    // A header holds a column and a length in 16 bits each.
    if (cellWidth <= 0 || cellHeight <= 0 || cellWidth > 0xffff)
        return;
    runs.m_columns = std::min(sheet.width() / cellWidth, std::max(columns, 0));
    runs.m_rows = sheet.height() / cellHeight;
    // Narrow cells draw faster masked: none keeps runs, and none costs a byte.
    if ((keep == SheetRuns::Keep::WhenFaster && cellWidth <= narrowCell) || runs.m_columns == 0 ||
        runs.m_rows == 0)
        return;
    s.bands = runs.m_rows;
    s.cellWidth = cellWidth;
    s.cellHeight = cellHeight;
    // The sheet and its runs, with the cells' bookkeeping, stay within one picture's budget.
    const qint64 room = std::max<qint64>(0, pictureBudgetBytes - sheet.image().sizeInBytes());
    s.streamLimit = size_t(room) / sizeof(quint32);

    const size_t w = s.w = size_t(cellWidth), h = s.h = size_t(cellHeight);
    // A cell with more runs than its area allows at a run's price is drawn masked, and so is
    // one whose rows' spans take too many of its vector blocks.
    const bool always = keep == SheetRuns::Keep::Always;
    s.runBudget = always ? size_t(-1) : w * h / pixelsPerRun + 1;
    s.spanLimit =
        always ? std::numeric_limits<double>::infinity() : spanShare * double(h * ((w + 15) / 16));
    // A cell is judged after each row, so it writes at most every pixel, a run for every two
    // pixels (or a row's worth past its run budget), and a row end and a row start per row.
    // The kept cells take at most what the budget leaves; the words are taken once for them and
    // for one cell more, and only the pages written are ever touched.
    const size_t rowRunsMost = (w + 1) / 2;
    size_t runsMost = h * rowRunsMost;
    if (s.runBudget < runsMost)
        runsMost = std::min(runsMost, s.runBudget + rowRunsMost);
    s.cellMost = w * h + runsMost + 2 * h;
    const size_t cells = size_t(runs.m_columns) * size_t(runs.m_rows);
    const size_t keptMost =
        cells <= s.streamLimit / s.cellMost ? cells * s.cellMost : s.streamLimit;
    s.words = static_cast<quint32*>(std::malloc((keptMost + s.cellMost) * sizeof(quint32)));
    if (!s.words)
        throw std::bad_alloc();
    runs.m_words.reset(s.words);
    s.pages = PagesAhead(s.words, keptMost + s.cellMost);
    s.writeRow = rowWriter(loop);
    s.bits.resize((w + 63) / 64);
    s.rowAt.resize(h);
    // The kept cells' bookkeeping is taken here too, for as many cells as the budget can keep
    // (each keeps at least its row table), so that adding bands and finishing take no memory:
    // once a builder is made, finding the sheet's runs cannot fail.
    const size_t keptCellsMost =
        std::min(cells, (s.streamLimit + wordsPerCell) / (h + wordsPerCell));
    runs.m_keptAt.reserve(keptCellsMost);
    runs.m_kept.reserve(keptCellsMost);
    s.startsAt.reserve(keptCellsMost);
}

SheetRunsBuilder::~SheetRunsBuilder() = default;
SheetRunsBuilder::SheetRunsBuilder(SheetRunsBuilder&&) noexcept = default;
SheetRunsBuilder& SheetRunsBuilder::operator=(SheetRunsBuilder&&) noexcept = default;

int SheetRunsBuilder::rowsForNextBand() const {
    const State& s = *m_state;
    return s.nextBand < s.bands ? (s.nextBand + 1) * s.cellHeight : 0;
}

void SheetRunsBuilder::addNextBand(const Surface& sheet) {
    State& s = *m_state;
    if (s.nextBand >= s.bands)
        return;
    Q_ASSERT(sheet.size() == s.sheetSize);
    if (sheet.size() != s.sheetSize) { // not the sheet the runs were begun for: none kept
        s.bands = s.nextBand;
        return;
    }
    const int r = s.nextBand++;
    const size_t w = s.w, h = s.h;
    SheetRuns& runs = s.runs;
    constexpr size_t rowsAhead = 3;
    for (int c = 0; c < runs.m_columns; ++c) {
        const size_t before = s.used + runs.m_keptAt.size() * wordsPerCell;
        quint32* const begin = s.words + s.used;
        s.pages.before(begin + s.cellMost);
        quint32* out = begin;
        size_t runCount = 0;
        long long spanBlocks = 0;
        bool faster = true;
        for (size_t y = 0; y < h; ++y) {
            s.rowAt[y] = quint32(out - begin);
            const int top = r * s.cellHeight + int(y);
            // A cell's rows lie a sheet's width apart, too far for the processor to see the
            // pattern: its next rows are fetched while this one is read.
            if (y + rowsAhead < h) {
                const auto* ahead =
                    reinterpret_cast<const char*>(row(sheet, top + int(rowsAhead)) + size_t(c) * w);
                for (size_t b = 0; b < w * sizeof(quint32); b += 64)
                    __builtin_prefetch(ahead + b);
            }
            RowRuns rowRuns;
            out = s.writeRow(row(sheet, top) + size_t(c) * w, s.cellWidth, s.bits.data(), out,
                             rowRuns);
            runCount += size_t(rowRuns.runs);
            if (rowRuns.spanFrom >= 0)
                spanBlocks += (rowRuns.spanTo - rowRuns.spanFrom + 15) / 16;
            // Every count only grows as the rows go by: a cell past a limit after any row is
            // past it at its end.
            if (runCount > s.runBudget || before + size_t(out - begin) + y + 1 > s.streamLimit ||
                double(spanBlocks) > s.spanLimit) {
                faster = false;
                break;
            }
        }
        if (!faster)
            continue;
        const size_t streamWords = size_t(out - begin);
        std::memcpy(out, s.rowAt.data(), h * sizeof(quint32));
        runs.m_keptAt.push_back(size_t(r) * size_t(runs.m_columns) + size_t(c));
        s.startsAt.emplace_back(s.used, s.used + streamWords);
        s.used += streamWords + h;
    }
}

SheetRuns SheetRunsBuilder::finish(const Surface& sheet) {
    while (rowsForNextBand() > 0)
        addNextBand(sheet);
    State& s = *m_state;
    SheetRuns& runs = s.runs;
    // Give back what the kept cells left unused; a smaller block stays where it is.
    runs.m_wordCount = s.used;
    if (s.used == 0) {
        runs.m_words.reset();
    } else if (auto* kept =
                   static_cast<quint32*>(std::realloc(s.words, s.used * sizeof(quint32)))) {
        (void)runs.m_words.release();
        runs.m_words.reset(kept);
    }
    s.words = nullptr;
    // The words are complete and stay put from here on: point the cells in. What the bookkeeping
    // did not use is given back where the memory for a smaller copy can be had.
    for (const auto& [streamAt, rowAtAt] : s.startsAt)
        runs.m_kept.push_back({s.cellWidth, s.cellHeight, runs.m_words.get() + streamAt,
                               runs.m_words.get() + rowAtAt});
    try {
        runs.m_keptAt.shrink_to_fit();
        runs.m_kept.shrink_to_fit();
    } catch (const std::bad_alloc&) { // the larger blocks are kept as they are
    }
    s.bands = s.nextBand; // nothing more to add
    return std::move(runs);
}

SheetRuns::SheetRuns(const Surface& sheet, int cellWidth, int cellHeight, Keep keep, int columns,
                     MaskedLoop loop) {
    *this = SheetRunsBuilder(sheet, cellWidth, cellHeight, keep, columns, loop).finish(sheet);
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
    return qsizetype(m_wordCount * sizeof(quint32));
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
