// Every inner loop of the masked copy gives the same pixels, whatever the row width.
#include "each_masked_loop.h"
#include "pixels/masked_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace dustmire {
namespace {

using MaskedLoops = testing::EachMaskedLoop;

// The full state is returned, and its low bits cycle quickly; callers that pick a case shift right
// 16 first.
quint32 next(quint32& state) {
    state = state * 1103515245u + 12345u;
    return state;
}

// Black in every alpha, near-black, and ordinary colours, in runs of varied length.
quint32 framePixel(quint32& state) {
    switch ((next(state) >> 16) % 6) {
    case 0:
    case 1:
        return 0xff000000u;
    case 2:
        return next(state) & 0xff000000u; // black under any alpha byte
    case 3:
        // Sets exactly one colour channel to 1 under a random alpha, giving the darkest non-black
        // colours.
        return (next(state) & 0xff000000u) | (1u << (8 * ((next(state) >> 16) % 3)));
    default:
        return next(state);
    }
}

TEST_P(MaskedLoops, DrawBlackAsTransparentAndTouchNothingOutsideTheRectangle) {
    quint32 state = 99;
    for (int w = 1; w <= 70; ++w) {
        // Widths 1 to 70 cross every vector width. Strides wider than `w`, and a destination row
        // above and below the rectangle, catch any write outside it.
        const int h = 1 + w % 4;
        const int srcStride = w + 3, dstStride = w + 21;
        std::vector<quint32> src(size_t(srcStride) * h), dst(size_t(dstStride) * (h + 2));
        for (quint32& pixel : src)
            pixel = framePixel(state);
        for (quint32& pixel : dst)
            pixel = 0xff000000u | next(state);
        const std::vector<quint32> before = dst;
        const int left = 5, top = 1;
        drawMaskedRows(
            {dst.data() + top * dstStride + left, dstStride, src.data(), srcStride, w, h},
            GetParam());
        for (int y = 0; y < h + 2; ++y)
            for (int x = 0; x < dstStride; ++x) {
                const bool inside = x >= left && x < left + w && y >= top && y < top + h;
                const quint32 frame = inside ? src[size_t(y - top) * srcStride + x - left] : 0;
                const quint32 old = before[size_t(y) * dstStride + x];
                // A frame pixel with any colour bits is drawn opaque. Black under any alpha leaves
                // the old pixel, and outside the rectangle `frame` is 0, so the old pixel must
                // remain.
                const quint32 expected = (frame & 0xffffff) != 0 ? frame | 0xff000000u : old;
                ASSERT_EQ(dst[size_t(y) * dstStride + x], expected)
                    << "width " << w << " at " << x << ", " << y;
            }
    }
}

DUSTMIRE_FOR_EACH_MASKED_LOOP(EachInstructionSet, MaskedLoops);

TEST(MaskedLoopChoice, PicksALoopThisProcessorRuns) {
    // Whatever loop is chosen must run here, and Plain must run everywhere.
    EXPECT_TRUE(canRun(fastestMaskedLoop()));
    EXPECT_TRUE(canRun(MaskedLoop::Plain));
}

} // namespace
} // namespace dustmire
