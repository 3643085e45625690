// The inner loops of the masked copy, one per instruction set, and the choice among them.
#include "pixels/masked_rows.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define DUSTMIRE_X86_SIMD 1
#include <immintrin.h>
#endif

namespace dustmire {

namespace {

constexpr quint32 opaque = 0xff000000u;     // the alpha byte of every RGB32 pixel
constexpr quint32 colourBits = 0x00ffffffu; // red, green and blue; all 0 is transparent

// The portable form: a branch-free select that the compiler turns into vector compares and
// blends of the baseline instruction set.
void drawMaskedPlain(const MaskedRows& r) {
    quint32* d = r.d;
    const quint32* s = r.s;
    for (int y = 0; y < r.h; ++y, d += r.dStride, s += r.sStride) {
        for (int x = 0; x < r.w; ++x) {
            const quint32 pixel = s[x];
            d[x] = (pixel & colourBits) != 0 ? pixel | opaque : d[x];
        }
    }
}

#ifdef DUSTMIRE_X86_SIMD

// With AVX-512 a store takes a mask of the pixels to write, so the destination is never read:
// sixteen pixels at a time, and the rest of the row as a shorter mask.
__attribute__((target("avx512f"))) void drawMaskedAvx512(const MaskedRows& r) {
    const __m512i colour = _mm512_set1_epi32(int(colourBits));
    const __m512i alpha = _mm512_set1_epi32(int(opaque));
    const int whole = r.w & ~15;
    const auto rest = static_cast<__mmask16>((1u << (r.w & 15)) - 1);
    quint32* d = r.d;
    const quint32* s = r.s;
    for (int y = 0; y < r.h; ++y, d += r.dStride, s += r.sStride) {
        int x = 0;
        for (; x < whole; x += 16) {
            const __m512i pixels = _mm512_loadu_si512(s + x);
            _mm512_mask_storeu_epi32(d + x, _mm512_test_epi32_mask(pixels, colour),
                                     _mm512_or_si512(pixels, alpha));
        }
        const __m512i pixels = _mm512_maskz_loadu_epi32(rest, s + x);
        _mm512_mask_storeu_epi32(d + x, _mm512_mask_test_epi32_mask(rest, pixels, colour),
                                 _mm512_or_si512(pixels, alpha));
    }
}

// Eight pixels with AVX2: black source pixels keep the destination, the others replace it.
__attribute__((target("avx2"), always_inline)) inline __m256i maskedBlock(const quint32* s,
                                                                          const quint32* d) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i behind = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i colour = _mm256_and_si256(pixels, _mm256_set1_epi32(int(colourBits)));
    const __m256i clear = _mm256_cmpeq_epi32(colour, _mm256_setzero_si256());
    return _mm256_blendv_epi8(_mm256_or_si256(pixels, _mm256_set1_epi32(int(opaque))), behind,
                              clear);
}

__attribute__((target("avx2"), always_inline)) inline void store(quint32* d, __m256i pixels) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), pixels);
}

// Rows of eight or more pixels, eight at a time, blending with the destination (AVX2's masked
// store is slow on some processors). The last, partial block is done as the full block that
// ends the row: it overlaps pixels already done, and since each pixel's result depends only on
// the source and the destination before the copy, it is computed first and stored last.
__attribute__((target("avx2"))) void drawMaskedAvx2(const MaskedRows& r) {
    quint32* d = r.d;
    const quint32* s = r.s;
    const int whole = r.w & ~7;
    for (int y = 0; y < r.h; ++y, d += r.dStride, s += r.sStride) {
        const __m256i last = maskedBlock(s + r.w - 8, d + r.w - 8);
        for (int x = 0; x < whole; x += 8)
            store(d + x, maskedBlock(s + x, d + x));
        store(d + r.w - 8, last);
    }
}

#endif

} // namespace

bool canRun(MaskedLoop loop) {
    switch (loop) {
    case MaskedLoop::Plain:
        return true;
#ifdef DUSTMIRE_X86_SIMD
    case MaskedLoop::Avx2:
        return __builtin_cpu_supports("avx2");
    case MaskedLoop::Avx512:
        return __builtin_cpu_supports("avx512f");
#else
    case MaskedLoop::Avx2:
    case MaskedLoop::Avx512:
        return false;
#endif
    }
    return false;
}

MaskedLoop fastestMaskedLoop() {
    static const MaskedLoop fastest = canRun(MaskedLoop::Avx512) ? MaskedLoop::Avx512
                                      : canRun(MaskedLoop::Avx2) ? MaskedLoop::Avx2
                                                                 : MaskedLoop::Plain;
    return fastest;
}

void drawMaskedRows(const MaskedRows& rows, MaskedLoop loop) {
#ifdef DUSTMIRE_X86_SIMD
    if (loop == MaskedLoop::Avx512)
        return drawMaskedAvx512(rows);
    if (loop == MaskedLoop::Avx2 && rows.w >= 8)
        return drawMaskedAvx2(rows);
#else
    (void)loop;
#endif
    drawMaskedPlain(rows);
}

} // namespace dustmire
