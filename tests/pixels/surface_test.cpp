// Rectangle copy and masked copy: clipping to both surfaces and the black-is-transparent rule.
#include "pixels/surface.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace dustmire {
namespace {

using Copy = std::function<void(Surface&, int, int, int, int, const Surface&, int, int)>;

// Writes the pixel value as it is, alpha byte included (setPixel would force the alpha).
void poke(Surface& surface, int x, int y, quint32 value) {
    // The row is read as 32-bit words, so x indexes whole pixels; nothing checks bounds, so
    // callers keep x and y inside the surface.
    reinterpret_cast<quint32*>(surface.image().scanLine(y))[x] = value;
}

// Returns the raw word with its alpha byte, so comparisons see exactly what poke wrote or a copy
// produced.
quint32 peek(const Surface& surface, int x, int y) {
    return reinterpret_cast<const quint32*>(surface.image().constScanLine(y))[x];
}

// A surface whose every pixel differs from every other and from black.
Surface numbered(int width, int height, quint32 base) {
    Surface surface(width, height);
    // Pixel (x, y) gets base + y * width + x under an opaque alpha: in a 7 x 5 surface with base
    // 0x100000, (2, 1) is 0xff100009; a nonzero base keeps the low 24 bits off zero while the sum
    // fits in them.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            poke(surface, x, y, 0xff000000u | (base + quint32(y * width + x)));
    return surface;
}

// Compares raw words position by position over before's size, so both surfaces must be at least
// that large.
int changedPixels(const Surface& before, const Surface& after) {
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            changed += peek(before, x, y) != peek(after, x, y);
    return changed;
}

// One call of a copy: destination corner dx, dy, size w x h, source corner sx, sy.
struct ClipCase {
    const char* what;
    int dx, dy, w, h, sx, sy;
    // For example "over the destination's left edge" spans columns -2 to 1, of which only 0 and 1
    // land, over 2 rows: 4 pixels.
    int copied; // pixels that land on the 9 x 6 destination from the 7 x 5 source
};

// Destination 9 x 6, source 7 x 5.
const ClipCase clipCases[] = {
    {"inside both", 1, 1, 3, 2, 2, 1, 6},
    {"whole source", 0, 0, 7, 5, 0, 0, 35},
    {"over the destination's left edge", -2, 1, 4, 2, 0, 0, 4},
    {"over the destination's right edge", 7, 1, 4, 2, 0, 0, 4},
    {"over the destination's top edge", 1, -1, 2, 3, 0, 0, 4},
    {"over the destination's bottom edge", 1, 4, 2, 3, 0, 0, 4},
    {"over the destination's top-left corner", -1, -2, 3, 4, 0, 0, 4},
    {"over the destination's top-right corner", 8, -1, 3, 3, 0, 0, 2},
    {"over the destination's bottom-left corner", -3, 5, 5, 3, 0, 0, 2},
    {"over the destination's bottom-right corner", 7, 5, 4, 4, 0, 0, 2},
    {"over the source's left edge", 2, 1, 3, 2, -1, 0, 4},
    {"over the source's right edge", 2, 1, 4, 2, 5, 0, 4},
    {"over the source's top edge", 2, 1, 2, 3, 0, -2, 2},
    {"over the source's bottom edge", 2, 1, 2, 3, 0, 4, 2},
    {"over the source's top-left corner", 2, 1, 3, 3, -1, -1, 4},
    {"over the source's bottom-right corner", 2, 1, 3, 3, 5, 3, 4},
    {"over the left edges of both", -1, 0, 4, 1, -2, 0, 2},
    {"over the right edges of both", 7, 0, 4, 1, 6, 0, 1},
    {"wholly left of the destination", -5, 0, 5, 2, 0, 0, 0},
    {"wholly right of the destination", 9, 0, 3, 2, 0, 0, 0},
    {"wholly above the destination", 0, -3, 3, 3, 0, 0, 0},
    {"wholly below the destination", 0, 6, 3, 3, 0, 0, 0},
    {"wholly outside the source", 0, 0, 3, 3, 7, 0, 0},
    {"wholly above the source", 0, 0, 3, 3, 0, -3, 0},
    {"zero width", 1, 1, 0, 3, 0, 0, 0},
    {"zero height", 1, 1, 3, 0, 0, 0, 0},
    {"negative width", 4, 1, -3, 3, 0, 0, 0},
    {"negative height", 1, 4, 3, -3, 0, 0, 0},
    {"largest size", 0, 0, INT_MAX, INT_MAX, 0, 0, 35},
    {"largest size from far left", INT_MIN, 0, INT_MAX, 1, 0, 0, 0},
    {"far right of both", INT_MAX, 0, INT_MAX, 1, INT_MAX, 0, 0},
    {"far left in the source", 0, 0, INT_MAX, 1, INT_MIN, 0, 0},
};

// What a copy of the rectangle does, pixel by pixel: every pixel inside both surfaces is
// copied, every other one is left alone.
Surface expectedCopy(const Surface& dst, const ClipCase& c, const Surface& src) {
    // Starts from the untouched destination and pokes only the pixels a correct copy would write.
    Surface expected = dst;
    // The long long indices keep dx + i from overflowing in the INT_MIN and INT_MAX cases, and the
    // cap of 64 keeps those loops short; every pixel that can land in these small surfaces has i
    // and j below 64.
    for (long long j = 0; j < std::min<long long>(c.h, 64); ++j)
        for (long long i = 0; i < std::min<long long>(c.w, 64); ++i) {
            const long long x = c.dx + i, y = c.dy + j, fx = c.sx + i, fy = c.sy + j;
            // A pixel is written only when its destination spot and its source spot both lie
            // inside their surfaces.
            if (x >= 0 && y >= 0 && x < dst.width() && y < dst.height() && fx >= 0 && fy >= 0 &&
                fx < src.width() && fy < src.height())
                poke(expected, int(x), int(y), peek(src, int(fx), int(fy)));
        }
    return expected;
}

// Both copies share one table because numbered sources hold no black pixel, so drawMasked must
// then write exactly what copyRect writes.
TEST(SurfaceClipping, CopiesExactlyThePixelsInsideBothSurfacesForEitherCopy) {
    const Surface src = numbered(7, 5, 0x100000);
    const std::pair<const char*, Copy> copies[] = {{"copyRect", copyRect},
                                                   {"drawMasked", drawMasked}};
    for (const auto& [name, copy] : copies) {
        for (const ClipCase& c : clipCases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            const Surface before = numbered(9, 6, 0x200000);
            Surface dst = before;
            copy(dst, c.dx, c.dy, c.w, c.h, src, c.sx, c.sy);
            // The count catches stray writes outside the rectangle, and the image comparison
            // catches wrong values or misplaced source pixels.
            EXPECT_EQ(changedPixels(before, dst), c.copied);
            EXPECT_EQ(dst.image(), expectedCopy(before, c, src).image());
        }
    }
}

// copyRect has no mask: black source pixels overwrite the destination like any other colour.
TEST(SurfaceCopy, CopiesBlackPixelsToo) {
    const Surface black(4, 4, 0xff000000);
    Surface dst(4, 4, 0xff336699);
    copyRect(dst, 1, 1, 2, 2, black, 0, 0);
    // 4 is the 2 x 2 rectangle, every one of its pixels turned black.
    EXPECT_EQ(changedPixels(Surface(4, 4, 0xff336699), dst), 4);
    EXPECT_EQ(dst.pixel(1, 1), 0xff000000u);
}

// Shifts in each direction catch a copy that walks rows or columns in an order that reads pixels
// it has already overwritten.
TEST(SurfaceCopy, OverlappingRectanglesOfOneSurfaceCopyAsFromASnapshot) {
    for (const auto& [dx, dy] : {std::pair{1, 1}, {-1, -1}, {2, 0}, {-2, 0}, {0, 1}, {0, -1}}) {
        SCOPED_TRACE(testing::Message() << "shift " << dx << ", " << dy);
        Surface surface = numbered(8, 6, 0x10);
        const Surface snapshot = numbered(8, 6, 0x10);
        copyRect(surface, 2 + dx, 2 + dy, 4, 3, surface, 2, 2);
        // The snapshot serves as both destination and source of the expected image, so the result
        // must equal copying from an untouched copy.
        EXPECT_EQ(surface.image(),
                  expectedCopy(snapshot, {"", 2 + dx, 2 + dy, 4, 3, 2, 2, 0}, snapshot).image());
    }
}

// Writing through a copy of a Surface must not show in the surface it was copied from.
TEST(SurfaceCopy, WritingIntoACopyLeavesTheOriginalAlone) {
    const Surface original = numbered(5, 5, 0x40);
    Surface copy = original;
    copyRect(copy, 0, 0, 5, 5, Surface(5, 5, 0xff0000ff), 0, 0);
    drawMasked(copy, 0, 0, 5, 5, Surface(5, 5, 0xff00ff00), 0, 0);
    EXPECT_EQ(original.image(), numbered(5, 5, 0x40).image());
    // The green masked draw, having no black pixels, replaces the blue that copyRect wrote.
    EXPECT_EQ(copy.pixel(2, 2), 0xff00ff00u);
}

TEST(SurfaceMasking, AFrameBlackAllOverDrawsNothing) {
    // Black whatever the alpha byte says.
    Surface frame(6, 4);
    // Rows 0, 1 and 3 are black under alpha bytes 00, 7f and 01; row 2 keeps what the Surface
    // constructor filled it with.
    for (int x = 0; x < 6; ++x) {
        poke(frame, x, 0, 0x00000000);
        poke(frame, x, 1, 0x7f000000);
        poke(frame, x, 3, 0x01000000);
    }
    const Surface before = numbered(10, 8, 0x5000);
    Surface dst = before;
    drawMasked(dst, 2, 2, 6, 4, frame, 0, 0);
    EXPECT_EQ(dst.image(), before.image());
}

// A numbered frame has no black pixel, so all 6 x 4 = 24 pixels under it change and the rectangle
// equals the frame.
TEST(SurfaceMasking, AFrameWithoutBlackReplacesTheWholeRectangle) {
    const Surface frame = numbered(6, 4, 0x1);
    const Surface before = numbered(10, 8, 0x5000);
    Surface dst = before;
    drawMasked(dst, 3, 2, 6, 4, frame, 0, 0);
    EXPECT_EQ(changedPixels(before, dst), 24);
    EXPECT_EQ(dst.image().copy(3, 2, 6, 4), frame.image());
}

// Only the low 24 bits decide transparency: pixels 4 and 5 are black under any alpha and keep the
// destination, while drawn pixels come out with alpha ff, as 0x00010101 becomes 0xff010101.
TEST(SurfaceMasking, NearBlackPixelsAreDrawnWithTheirAlphaByteIgnored) {
    const quint32 frameRow[] = {0xff010000, 0xff000100, 0xff000001, 0x00010101,
                                0x00000000, 0x80000000, 0x00ffffff, 0xffffffff};
    const quint32 drawnRow[] = {0xff010000, 0xff000100, 0xff000001, 0xff010101,
                                0xff445566, 0xff445566, 0xffffffff, 0xffffffff};
    Surface frame(8, 1);
    for (int x = 0; x < 8; ++x)
        poke(frame, x, 0, frameRow[x]);
    Surface dst(8, 1, 0xff445566);
    drawMasked(dst, 0, 0, 8, 1, frame, 0, 0);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(peek(dst, x, 0), drawnRow[x]) << "pixel " << x;
}

// A frame with about half its pixels black, in runs of every length, wider than a vector.
Surface speckledFrame(int width, int height) {
    // Bit 16 of a linear congruential step turns about half of the numbered pixels black, giving
    // runs of varied length.
    Surface frame = numbered(width, height, 0x300);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            // The state advances once per pixel in row order, so the pattern depends only on width
            // and height.
            if ((state >> 16) & 1)
                poke(frame, x, y, 0xff000000);
        }
    return frame;
}

TEST(SurfaceMasking, BlackPixelsKeepTheDestinationAndOthersReplaceIt) {
    const Surface frame = speckledFrame(37, 9);
    const Surface before = numbered(50, 20, 0x9000);
    Surface dst = before;
    drawMasked(dst, 5, 7, 37, 9, frame, 0, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x) {
            // The frame covers columns 5 to 41 and rows 7 to 15 of the destination; outside it
            // every pixel must stay as before.
            const bool inside = x >= 5 && x < 42 && y >= 7 && y < 16;
            // A frame pixel replaces the destination only when its low 24 bits are nonzero.
            const quint32 expected = inside && (peek(frame, x - 5, y - 7) & 0xffffff) != 0
                                         ? peek(frame, x - 5, y - 7)
                                         : peek(before, x, y);
            ASSERT_EQ(peek(dst, x, y), expected) << x << ", " << y;
        }
}

// Drawing the same frame again writes the same values over themselves and skips the same black
// pixels, so the second draw changes nothing.
TEST(SurfaceMasking, DrawingTwiceEqualsDrawingOnce) {
    const Surface frame = speckledFrame(33, 12);
    Surface once = numbered(40, 30, 0x7000);
    Surface twice = once;
    drawMasked(once, 4, 9, 33, 12, frame, 0, 0);
    drawMasked(twice, 4, 9, 33, 12, frame, 0, 0);
    drawMasked(twice, 4, 9, 33, 12, frame, 0, 0);
    EXPECT_EQ(once.image(), twice.image());
}

TEST(SurfaceMasking, DrawsAFrameOutOfALargerSheet) {
    const Surface sheet = speckledFrame(40, 30);
    const Surface before = numbered(20, 20, 0x8000);
    Surface dst = before;
    // The frame is the 10 x 12 block at (20, 12) of the sheet, drawn with its corner at (2, 3).
    drawMasked(dst, 2, 3, 10, 12, sheet, 20, 12);
    Surface expected = before;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 10; ++x)
            if (peek(sheet, 20 + x, 12 + y) & 0xffffff)
                poke(expected, 2 + x, 3 + y, peek(sheet, 20 + x, 12 + y));
    EXPECT_EQ(dst.image(), expected.image());
}

// Copying row 0 one pixel right: pixel 2 must get the old b2, not the a1 just written at pixel 1,
// and pixel 3 keeps c3 because its source pixel is black.
TEST(SurfaceMasking, ASurfaceDrawnOntoItselfReadsTheFrameBeforeWriting) {
    Surface surface(6, 1);
    const quint32 row[] = {0xff0000a1, 0xff0000b2, 0xff000000, 0xff0000c3, 0xff0000d4, 0xff0000e5};
    for (int x = 0; x < 6; ++x)
        poke(surface, x, 0, row[x]);
    drawMasked(surface, 1, 0, 4, 1, surface, 0, 0);
    const quint32 expected[] = {0xff0000a1, 0xff0000a1, 0xff0000b2,
                                0xff0000c3, 0xff0000c3, 0xff0000e5};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(peek(surface, x, 0), expected[x]) << "pixel " << x;
}

// A null surface on either side makes both copies draw nothing, and a null destination stays null.
TEST(SurfaceMasking, NullSurfacesDrawAndTakeNothing) {
    Surface empty;
    const Surface frame = numbered(4, 4, 0x1);
    drawMasked(empty, 0, 0, 4, 4, frame, 0, 0);
    copyRect(empty, 0, 0, 4, 4, frame, 0, 0);
    EXPECT_TRUE(empty.isNull());
    Surface dst = numbered(4, 4, 0x900);
    drawMasked(dst, 0, 0, 4, 4, Surface(), 0, 0);
    copyRect(dst, 0, 0, 4, 4, Surface(), 0, 0);
    EXPECT_EQ(dst.image(), numbered(4, 4, 0x900).image());
}

TEST(SurfaceCreation, FillsWithAnOpaqueColourAndRefusesNegativeSizes) {
    // The alpha byte of the fill is forced to ff, so 0x00123456 becomes 0xff123456 in an RGB32
    // image.
    const Surface surface(3, 2, 0x00123456);
    EXPECT_EQ(surface.width(), 3);
    EXPECT_EQ(surface.height(), 2);
    EXPECT_EQ(surface.image().format(), QImage::Format_RGB32);
    EXPECT_EQ(peek(surface, 2, 1), 0xff123456u);
    // A zero or negative width or height gives a null surface.
    EXPECT_TRUE(Surface(-1, 5).isNull());
    EXPECT_TRUE(Surface(5, 0).isNull());
}

} // namespace
} // namespace dustmire
