// Unfiltering a PNG's rows and making them a surface's pixels.
#include "packfiles/png_rows.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#define DUSTMIRE_PNG_SSE2 1
#endif

// The small vector steps of the row loops, which must become part of them.
#define DUSTMIRE_PNG_INLINE inline __attribute__((always_inline))

namespace dustmire {

namespace {

// Zero bytes kept before each unfiltered row (the left neighbour of a row's first pixel) and
// after it (a pixel of 3 bytes is read and written 4 at a time).
constexpr size_t lead = 8;
constexpr size_t tail = 8;

// The seven passes of an interlaced picture: first column and row, and the steps between them.
constexpr int adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

quint32 passSize(quint32 size, int first, int step) {
    return size > quint32(first) ? (size - quint32(first) + quint32(step) - 1) / quint32(step) : 0;
}

// A pixel of 8-bit samples laid over black, opaque.
QRgb overBlack(int r, int g, int b, int a) {
    if (a == 255)
        return qRgb(r, g, b);
    return qPremultiply(qRgba(r, g, b, a)) | 0xff000000u;
}

// 16 bits to 8, rounded as PNG readers scale them.
int scale16(int high, int low) {
    return (high + (((low - high + 128) * 65535) >> 24)) & 0xff;
}

int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes one row's filter into `out` (which has `step` bytes of its own row before it, zero at
// the row's start) from `in`, with the unfiltered row above at `up` (zero for a pass's first).
template <int step>
void unfilterRow(int type, const uchar* in, const uchar* up, uchar* out, size_t n) {
    // The bytes `step` to the left, within the room before the rows.
    const uchar* left = out - step;
    const uchar* upLeft = up - step;
    switch (type) {
    case 0:
        std::memcpy(out, in, n);
        break;
    case 1:
        for (size_t i = 0; i < n; ++i)
            out[i] = uchar(in[i] + left[i]);
        break;
    case 2:
        for (size_t i = 0; i < n; ++i)
            out[i] = uchar(in[i] + up[i]);
        break;
    case 3:
        for (size_t i = 0; i < n; ++i)
            out[i] = uchar(in[i] + ((left[i] + up[i]) >> 1));
        break;
    case 4:
        for (size_t i = 0; i < n; ++i)
            out[i] = uchar(in[i] + paeth(left[i], up[i], upLeft[i]));
        break;
    }
}

#ifdef DUSTMIRE_PNG_SSE2

// The average and Paeth filters of pixels of 3 or 4 bytes, a pixel at a time in 16-bit lanes:
// each pixel's bytes depend on its left neighbour's, so it is the pixel, not the byte, that
// must wait. Four bytes are read and written at a time; the rows have room after their end.
DUSTMIRE_PNG_INLINE __m128i pixelAt(const uchar* p) {
    int word;
    std::memcpy(&word, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), _mm_setzero_si128());
}

DUSTMIRE_PNG_INLINE void putPixel(uchar* p, __m128i lanes) {
    const int word = _mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes));
    std::memcpy(p, &word, 4);
}

DUSTMIRE_PNG_INLINE __m128i abs16(__m128i x) {
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

// Where the mask is set, a; elsewhere b.
DUSTMIRE_PNG_INLINE __m128i choose(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// The prediction of the average (3) or Paeth (4) filter from the pixel to the left (a), above
// (b) and above-left (c), in 16-bit lanes.
template <int type> DUSTMIRE_PNG_INLINE __m128i predicted(__m128i a, __m128i b, __m128i c) {
    if constexpr (type == 3) {
        (void)c;
        return _mm_srli_epi16(_mm_add_epi16(a, b), 1);
    } else {
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
        // a where pa <= pb and pa <= pc; else b where pb <= pc; else c.
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i notB = _mm_cmpgt_epi16(pb, pc);
        return choose(notA, choose(notB, c, b), a);
    }
}

// Filtered pixels plus their prediction, each byte wrapping as the filters add.
DUSTMIRE_PNG_INLINE __m128i plusPrediction(__m128i filtered, __m128i prediction) {
    return _mm_and_si128(_mm_add_epi16(filtered, prediction), _mm_set1_epi16(0xff));
}

// The filtered pixel at p unfiltered.
template <int type>
DUSTMIRE_PNG_INLINE __m128i unfiltered(const uchar* p, __m128i a, __m128i b, __m128i c) {
    return plusPrediction(pixelAt(p), predicted<type>(a, b, c));
}

// A sheet is mostly black, and where a row and the row above are black and its filtered bytes
// zero, every filter makes black again: such a stretch is written at once, a block of whole
// pixels in 16 bytes at a time, instead of waiting pixel by pixel on the left neighbour.
template <int step> constexpr size_t quietBlock = (16 / step) * step;

DUSTMIRE_PNG_INLINE __m128i bytesAt(const uchar* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Whether every byte of every value is zero.
DUSTMIRE_PNG_INLINE bool allZero(__m128i v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xffff;
}

DUSTMIRE_PNG_INLINE void putZeros(uchar* p) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_setzero_si128());
}

template <int step, int type>
void predictedPixels(const uchar* in, const uchar* up, uchar* out, size_t n) {
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    for (size_t i = 0; i < n;) {
        // Quiet: the pixels to the left and above-left black, the row above and the filtered
        // bytes zero over the block (the 16 bytes read hold it whole).
        if (i + 16 <= n && allZero(_mm_or_si128(_mm_or_si128(a, c),
                                                _mm_or_si128(bytesAt(in + i), bytesAt(up + i))))) {
            putZeros(out + i);
            i += quietBlock<step>;
            continue;
        }
        for (const size_t end = std::min(n, i + quietBlock<step>); i < end; i += step) {
            const __m128i b = pixelAt(up + i);
            a = unfiltered<type>(in + i, a, b, c);
            putPixel(out + i, a);
            c = b;
        }
    }
}

// Two rows at once, the second a pixel behind the first: the second's pixel above is the first's
// pixel just made, taken from a register, not from memory the first row is still writing.
template <int step, int first, int second>
void twoRows(const uchar* in0, const uchar* in1, const uchar* up, uchar* out0, uchar* out1,
             size_t n) {
    __m128i a0 = _mm_setzero_si128(), c0 = a0, a1 = a0, c1 = a0;
    for (size_t i = 0; i < n;) {
        // Quiet in both rows: the first's block over a quiet row above, and the second's block,
        // a pixel behind, under the first's black block and its black pixel a0.
        if (i > 0 && i + 16 <= n &&
            allZero(_mm_or_si128(_mm_or_si128(_mm_or_si128(a0, c0), _mm_or_si128(a1, c1)),
                                 _mm_or_si128(_mm_or_si128(bytesAt(in0 + i), bytesAt(up + i)),
                                              bytesAt(in1 + i - step))))) {
            putZeros(out0 + i);
            putZeros(out1 + i - step);
            i += quietBlock<step>;
            continue;
        }
        for (const size_t end = std::min(n, i + quietBlock<step>); i < end; i += step) {
            const __m128i b0 = pixelAt(up + i);
            const __m128i made = unfiltered<first>(in0 + i, a0, b0, c0);
            putPixel(out0 + i, made);
            c0 = b0;
            if (i > 0) {
                // The second row's pixel i - step, under the first row's pixel a0.
                a1 = unfiltered<second>(in1 + i - step, a1, a0, c1);
                putPixel(out1 + i - step, a1);
                c1 = a0;
            }
            a0 = made;
        }
    }
    a1 = unfiltered<second>(in1 + n - step, a1, a0, c1);
    putPixel(out1 + n - step, a1);
}

// Four rows at once, in two registers of two rows each: the low four lanes hold the upper row's
// pixel, the high four the lower row's; each row is a pixel behind the one above, so the pixel
// above each is the one just made for the row above, taken from a register. Two rows' pixels
// share each operation, and the two registers wait on their left neighbours side by side.

// The average or Paeth prediction of a register's two rows, each by its own filter.
template <int upper, int lower>
DUSTMIRE_PNG_INLINE __m128i predictedPair(__m128i a, __m128i b, __m128i c) {
    if constexpr (upper == lower) {
        return predicted<upper>(a, b, c);
    } else {
        const __m128i lowerLanes = _mm_set_epi32(-1, -1, 0, 0);
        return choose(lowerLanes, predicted<lower>(a, b, c), predicted<upper>(a, b, c));
    }
}

// Two filtered pixels, one of each row, in a register's 16-bit lanes; black for a row with no
// pixel there (null).
DUSTMIRE_PNG_INLINE __m128i pairAt(const uchar* upper, const uchar* lower) {
    int words[2] = {0, 0};
    if (upper)
        std::memcpy(&words[0], upper, 4);
    if (lower)
        std::memcpy(&words[1], lower, 4);
    return _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(words[0]), _mm_cvtsi32_si128(words[1])),
        _mm_setzero_si128());
}

// Puts a register's two pixels, each where its row has it (none for null).
DUSTMIRE_PNG_INLINE void putPair(uchar* upper, uchar* lower, __m128i lanes) {
    const __m128i bytes = _mm_packus_epi16(lanes, lanes);
    const int words[2] = {_mm_cvtsi128_si32(bytes), _mm_cvtsi128_si32(_mm_srli_si128(bytes, 4))};
    if (upper)
        std::memcpy(upper, &words[0], 4);
    if (lower)
        std::memcpy(lower, &words[1], 4);
}

// The high half of `low` below the low half of `high`.
DUSTMIRE_PNG_INLINE __m128i middleOf(__m128i low, __m128i high) {
    return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(low), _mm_castsi128_pd(high), 1));
}

template <int step, int f0, int f1, int f2, int f3>
void fourRows(const uchar* const (&in)[4], const uchar* up, uchar* const (&out)[4], size_t n) {
    const size_t pixels = n / step;
    // The pixels just made (rows 0 and 1, rows 2 and 3), and the pixels above-left.
    __m128i made01 = _mm_setzero_si128(), made23 = made01, upLeft01 = made01, upLeft23 = made01;
    // Row k makes its pixel t - k; `guarded` for the first and last three turns, where some rows
    // have no pixel: those read black and write nothing. A row not begun yet stays black by
    // itself: black filtered bytes, with black to the left, above and above-left, make black.
    const auto turn = [&](size_t t, bool guarded) {
        // The byte of row k's pixel in this turn; -1 where the row has none.
        const auto byteOf = [&](size_t k) -> ptrdiff_t {
            return !guarded || (t >= k && t - k < pixels) ? ptrdiff_t((t - k) * step) : -1;
        };
        const auto inAt = [&](size_t k) { return byteOf(k) < 0 ? nullptr : in[k] + byteOf(k); };
        const auto outAt = [&](size_t k) { return byteOf(k) < 0 ? nullptr : out[k] + byteOf(k); };
        const __m128i above = !guarded || t < pixels ? pixelAt(up + t * step) : _mm_setzero_si128();
        const __m128i up01 = _mm_unpacklo_epi64(above, made01);
        const __m128i up23 = middleOf(made01, made23);
        const __m128i next01 =
            plusPrediction(pairAt(inAt(0), inAt(1)), predictedPair<f0, f1>(made01, up01, upLeft01));
        const __m128i next23 =
            plusPrediction(pairAt(inAt(2), inAt(3)), predictedPair<f2, f3>(made23, up23, upLeft23));
        putPair(outAt(0), outAt(1), next01);
        putPair(outAt(2), outAt(3), next23);
        made01 = next01;
        made23 = next23;
        upLeft01 = up01;
        upLeft23 = up23;
    };
    size_t t = 0;
    for (; t < std::min<size_t>(3, pixels); ++t)
        turn(t, true);
    while (t < pixels) {
        // Quiet in all four rows: black to the left and above-left of each, and a block of zero
        // filtered bytes in each under a black block of the row above.
        if (t * step + 16 <= n &&
            allZero(_mm_or_si128(
                _mm_or_si128(_mm_or_si128(made01, made23), _mm_or_si128(upLeft01, upLeft23)),
                _mm_or_si128(_mm_or_si128(bytesAt(up + t * step), bytesAt(in[0] + t * step)),
                             _mm_or_si128(bytesAt(in[1] + (t - 1) * step),
                                          _mm_or_si128(bytesAt(in[2] + (t - 2) * step),
                                                       bytesAt(in[3] + (t - 3) * step))))))) {
            for (size_t k = 0; k < 4; ++k)
                putZeros(out[k] + (t - k) * step);
            t += quietBlock<step> / step;
            continue;
        }
        for (const size_t end = std::min(pixels, t + quietBlock<step> / step); t < end; ++t)
            turn(t, false);
    }
    for (; t < pixels + 3; ++t)
        turn(t, true);
}

// The instance for the four rows' filters.
template <int step>
void unfilterFourRows(const int (&types)[4], const uchar* const (&in)[4], const uchar* up,
                      uchar* const (&out)[4], size_t n) {
    using Rows = void (*)(const uchar* const(&)[4], const uchar*, uchar* const(&)[4], size_t);
    static constexpr Rows instances[16] = {
        fourRows<step, 3, 3, 3, 3>, fourRows<step, 3, 3, 3, 4>, fourRows<step, 3, 3, 4, 3>,
        fourRows<step, 3, 3, 4, 4>, fourRows<step, 3, 4, 3, 3>, fourRows<step, 3, 4, 3, 4>,
        fourRows<step, 3, 4, 4, 3>, fourRows<step, 3, 4, 4, 4>, fourRows<step, 4, 3, 3, 3>,
        fourRows<step, 4, 3, 3, 4>, fourRows<step, 4, 3, 4, 3>, fourRows<step, 4, 3, 4, 4>,
        fourRows<step, 4, 4, 3, 3>, fourRows<step, 4, 4, 3, 4>, fourRows<step, 4, 4, 4, 3>,
        fourRows<step, 4, 4, 4, 4>};
    const int index =
        (types[0] - 3) << 3 | (types[1] - 3) << 2 | (types[2] - 3) << 1 | (types[3] - 3);
    instances[index](in, up, out, n);
}

template <int step>
void unfilterTwoRows(const int (&types)[2], const uchar* const (&in)[2], const uchar* up,
                     uchar* const (&out)[2], size_t n) {
    if (types[0] == 3 && types[1] == 3)
        twoRows<step, 3, 3>(in[0], in[1], up, out[0], out[1], n);
    else if (types[0] == 3)
        twoRows<step, 3, 4>(in[0], in[1], up, out[0], out[1], n);
    else if (types[1] == 3)
        twoRows<step, 4, 3>(in[0], in[1], up, out[0], out[1], n);
    else
        twoRows<step, 4, 4>(in[0], in[1], up, out[0], out[1], n);
}

// Four or two rows of averaged or Paeth-predicted pixels of `step` bytes, unfiltered together.
template <int rows, int step>
void unfilterRowsTogether(const int (&types)[rows], const uchar* const (&in)[rows], const uchar* up,
                          uchar* const (&out)[rows], size_t n) {
    static_assert(rows == 2 || rows == 4);
    if constexpr (rows == 4)
        unfilterFourRows<step>(types, in, up, out, n);
    else
        unfilterTwoRows<step>(types, in, up, out, n);
}

template <int step>
void unfilterPixels(int type, const uchar* in, const uchar* up, uchar* out, size_t n) {
    if (type == 3)
        predictedPixels<step, 3>(in, up, out, n);
    else if (type == 4)
        predictedPixels<step, 4>(in, up, out, n);
    else
        unfilterRow<step>(type, in, up, out, n);
}

#endif

void unfilterRow(int step, int type, const uchar* in, const uchar* up, uchar* out, size_t n) {
    switch (step) {
    case 1:
        return unfilterRow<1>(type, in, up, out, n);
    case 2:
        return unfilterRow<2>(type, in, up, out, n);
#ifdef DUSTMIRE_PNG_SSE2
    case 3:
        return unfilterPixels<3>(type, in, up, out, n);
    case 4:
        return unfilterPixels<4>(type, in, up, out, n);
#else
    case 3:
        return unfilterRow<3>(type, in, up, out, n);
    case 4:
        return unfilterRow<4>(type, in, up, out, n);
#endif
    case 6:
        return unfilterRow<6>(type, in, up, out, n);
    default:
        return unfilterRow<8>(type, in, up, out, n);
    }
}

#ifdef DUSTMIRE_PNG_SSE2
// RGB bytes made pixels four at a time: sixteen bytes read (the rows have room after their end),
// twelve of them put in the pixels' byte order under an opaque alpha. Returns the pixels made, a
// multiple of four.
__attribute__((target("ssse3"))) quint32 rgbToPixelsByShuffles(const uchar* s, quint32 count,
                                                               QRgb* out) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    quint32 x = 0;
    for (; x + 4 <= count; x += 4, s += 12) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_shuffle_epi8(bytes, order), opaque));
    }
    return x;
}
#endif

} // namespace

PngRows::PngRows(const PngLook& look, QImage& surface, const PngChunks& chunks, DecodedRows* told)
    : m_look(look), m_chunks(chunks), m_told(told), m_pixels(surface.bits()),
      m_bytesPerLine(surface.bytesPerLine()) {
    const PngHeader& h = m_look.header;
    if (h.interlaced) {
        for (const auto& p : adam7) {
            const Pass pass{p[0],
                            p[1],
                            p[2],
                            p[3],
                            passSize(h.width, p[0], p[2]),
                            passSize(h.height, p[1], p[3])};
            if (pass.width > 0 && pass.height > 0)
                m_passes.push_back(pass);
        }
        m_passPixels.resize(passSize(h.width, 0, 2) + 1);
    } else {
        m_passes.push_back({0, 0, 1, 1, h.width, h.height});
    }
    for (const Pass& pass : m_passes)
        m_dataBytes += quint64(pass.height) * (h.rowBytes(pass.width) + 1);
    const size_t widest = size_t(h.rowBytes(h.width));
    m_previous.assign(lead + widest + tail, 0);
    for (std::vector<uchar>& row : m_made)
        row.assign(lead + widest + tail, 0);

    const bool keyed = m_look.transparentGrey || m_look.transparentRgb;
    if (h.colour == 2 && h.depth == 8 && !keyed) {
        m_kind = Pixels::Rgb8;
    } else if (h.colour == 6 && h.depth == 8) {
        m_kind = Pixels::Rgba8;
    } else if (h.colour == 3) {
        m_kind = Pixels::Table;
        // Indices past the palette are black, as a reader whose palette has all 256 entries,
        // zero past the given ones, draws them.
        const int entries = int(m_look.palette.size() / 3);
        for (int i = 0; i < 256; ++i) {
            const uchar* rgb = reinterpret_cast<const uchar*>(m_look.palette.constData()) + 3 * i;
            const int alpha = i < m_look.alphas.size() ? quint8(m_look.alphas[i]) : 255;
            m_table[size_t(i)] =
                i < entries ? overBlack(rgb[0], rgb[1], rgb[2], alpha) : overBlack(0, 0, 0, alpha);
        }
    } else if (h.colour == 0 && h.depth <= 8) {
        m_kind = Pixels::Table;
        const int top = (1 << h.depth) - 1;
        for (int v = 0; v <= top; ++v) {
            const int grey = v * (255 / top);
            const bool clear = m_look.transparentGrey && (*m_look.transparentGrey & top) == v;
            m_table[size_t(v)] = clear ? 0xff000000u : qRgb(grey, grey, grey);
        }
    } else {
        m_kind = Pixels::Samples;
    }
    startPass();
}

void PngRows::startPass() {
    m_row = 0;
    m_rowBytes = m_look.header.rowBytes(m_passes[m_pass].width);
    std::fill(m_previous.begin(), m_previous.end(), uchar(0));
}

void PngRows::checkFilter(int type) const {
    if (type > 4)
        m_chunks.refuse(
            QStringLiteral("the PNG is damaged: a row has filter %1, which no PNG has").arg(type));
}

void PngRows::settle(const uchar* data) const {
    for (const Pass& pass : m_passes) {
        const quint64 rowBytes = m_look.header.rowBytes(pass.width) + 1;
        for (quint32 row = 0; row < pass.height; ++row, data += rowBytes)
            checkFilter(data[0]);
    }
    if (m_told)
        m_told->settle();
}

qsizetype PngRows::takeRows(const uchar* data, qsizetype bytes) {
    const qsizetype rowBytes = nextRowBytes();
    const int step = m_look.header.filterStep();
    const int type = data[0];
    checkFilter(type);
#ifdef DUSTMIRE_PNG_SSE2
    // Averaged or Paeth-predicted rows are unfiltered four or two at a time, each a pixel behind
    // the one above: each row's pixels wait on their left neighbours, and rows side by side wait
    // together.
    if (takeRowsTogether<4>(data, bytes, rowBytes, step))
        return 4 * rowBytes;
    if (takeRowsTogether<2>(data, bytes, rowBytes, step))
        return 2 * rowBytes;
#endif
    unfilterRow(step, type, data + 1, m_previous.data() + lead, m_made[0].data() + lead,
                size_t(m_rowBytes));
    putRow(m_made[0]);
    return rowBytes;
}

#ifdef DUSTMIRE_PNG_SSE2
template <int rows>
bool PngRows::takeRowsTogether(const uchar* data, qsizetype bytes, qsizetype rowBytes, int step) {
    if (bytes < rows * rowBytes || m_row + (rows - 1) >= m_passes[m_pass].height ||
        (step != 3 && step != 4))
        return false;
    int types[rows];
    const uchar* in[rows];
    uchar* out[rows];
    for (int k = 0; k < rows; ++k) {
        types[k] = data[k * rowBytes];
        if (types[k] < 3)
            return false;
        in[k] = data + k * rowBytes + 1;
        out[k] = m_made[size_t(k)].data() + lead;
    }
    for (const int t : types)
        checkFilter(t);
    if (step == 3)
        unfilterRowsTogether<rows, 3>(types, in, m_previous.data() + lead, out, size_t(m_rowBytes));
    else
        unfilterRowsTogether<rows, 4>(types, in, m_previous.data() + lead, out, size_t(m_rowBytes));
    for (int k = 0; k < rows; ++k)
        putRow(m_made[size_t(k)]);
    return true;
}
#endif

void PngRows::putRow(std::vector<uchar>& unfiltered) {
    const Pass& pass = m_passes[m_pass];
    const quint32 y = quint32(pass.y) + m_row * quint32(pass.stepY);
    auto* line = reinterpret_cast<QRgb*>(m_pixels + qsizetype(y) * m_bytesPerLine);
    if (pass.stepX == 1) {
        convert(unfiltered.data() + lead, pass.width, line);
    } else {
        convert(unfiltered.data() + lead, pass.width, m_passPixels.data());
        for (quint32 i = 0; i < pass.width; ++i)
            line[quint32(pass.x) + i * quint32(pass.stepX)] = m_passPixels[i];
    }
    std::swap(m_previous, unfiltered); // the row above the next
    if (m_told)
        m_told->rowsDone(int(y) + 1);
    if (++m_row < pass.height)
        return;
    if (++m_pass == m_passes.size()) {
        m_done = true;
        return;
    }
    startPass();
}

void PngRows::convert(const uchar* s, quint32 count, QRgb* out) const {
    switch (m_kind) {
    case Pixels::Rgb8: {
#ifdef DUSTMIRE_PNG_SSE2
        static const bool shuffles = __builtin_cpu_supports("ssse3");
        if (shuffles) {
            const quint32 done = rgbToPixelsByShuffles(s, count, out);
            s += 3 * size_t(done);
            out += done;
            count -= done;
        }
#endif
        // Four bytes read at a time, red first: byte-swapped and shifted, they are 0RGB.
        for (quint32 x = 0; x < count; ++x, s += 3) {
            quint32 word;
            std::memcpy(&word, s, 4);
            out[x] = 0xff000000u | qFromBigEndian(word) >> 8;
        }
        return;
    }
    case Pixels::Rgba8:
        for (quint32 x = 0; x < count; ++x, s += 4)
            out[x] = overBlack(s[0], s[1], s[2], s[3]);
        return;
    case Pixels::Table: {
        const int depth = m_look.header.depth;
        if (depth == 8) {
            for (quint32 x = 0; x < count; ++x)
                out[x] = m_table[s[x]];
            return;
        }
        const int perByte = 8 / depth, mask = (1 << depth) - 1;
        for (quint32 x = 0; x < count; ++x) {
            const int shift = 8 - depth * (int(x % quint32(perByte)) + 1);
            out[x] = m_table[size_t((s[x / quint32(perByte)] >> shift) & mask)];
        }
        return;
    }
    case Pixels::Samples:
        for (quint32 x = 0; x < count; ++x)
            out[x] = samplesPixel(s, x);
        return;
    }
}

// A pixel of 8 or 16-bit samples of any colour type but the palette.
QRgb PngRows::samplesPixel(const uchar* row, quint32 x) const {
    const PngHeader& h = m_look.header;
    const int channels = h.channels();
    int raw[4];
    int value[4];
    for (int c = 0; c < channels; ++c) {
        if (h.depth == 16) {
            const uchar* at = row + 2 * (size_t(x) * size_t(channels) + size_t(c));
            raw[c] = at[0] << 8 | at[1];
            value[c] = scale16(at[0], at[1]);
        } else {
            raw[c] = value[c] = row[size_t(x) * size_t(channels) + size_t(c)];
        }
    }
    const int mask = h.depth == 16 ? 0xffff : 0xff;
    switch (h.colour) {
    case 0:
        if (m_look.transparentGrey && raw[0] == (*m_look.transparentGrey & mask))
            return 0xff000000u;
        return qRgb(value[0], value[0], value[0]);
    case 2:
        if (const auto& key = m_look.transparentRgb; key && raw[0] == ((*key)[0] & mask) &&
                                                     raw[1] == ((*key)[1] & mask) &&
                                                     raw[2] == ((*key)[2] & mask))
            return 0xff000000u;
        return qRgb(value[0], value[1], value[2]);
    case 4:
        return overBlack(value[0], value[0], value[0], value[1]);
    default:
        return overBlack(value[0], value[1], value[2], value[3]);
    }
}

} // namespace dustmire
