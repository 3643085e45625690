// Rectangle copy and masked copy between RGB32 surfaces, clipped to both.
#include "presentation/surface.h"

#include <algorithm>
#include <cstring>

namespace dustmire {

// A negative width or height is clamped to 0, which leaves an empty image rather than a failed
// one.
Surface::Surface(int width, int height, QRgb fill)
    : m_image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32) {
    m_image.fill(fill);
}

// Converting to RGB32 makes every pixel four bytes, which copyRect and drawMasked rely on when
// they step through rows.
Surface::Surface(const QImage& picture)
    : m_image(picture.convertToFormat(QImage::Format_RGB32)) {}

namespace {

// The part of the rectangle that lies inside both surfaces, or false when nothing does.
struct Clip {
    int dx, dy, sx, sy, w, h;
};

// Clips the rectangle at both surfaces. For example, dx -3, sx 0, w 10, dstW 20, srcW 8: the cut
// of 3 gives dx 0, sx 3, w 7, and then w = min(7, 20 - 0, 8 - 3) = 5.
bool clip(Clip& c, int dstW, int dstH, int srcW, int srcH) {
    if (c.w <= 0 || c.h <= 0)
        return false;
    // Work in 64 bits so that no sum of ints can overflow.
    long long dx = c.dx, dy = c.dy, sx = c.sx, sy = c.sy, w = c.w, h = c.h;
    auto cutLeading = [&](long long& a, long long& b, long long& size) {
        // The cut is the larger overshoot of the two origins, so destination and source move
        // together and both end at 0 or beyond.
        long long cut = std::max({0LL, -a, -b});
        a += cut;
        b += cut;
        size -= cut;
    };
    cutLeading(dx, sx, w);
    cutLeading(dy, sy, h);
    w = std::min({w, static_cast<long long>(dstW) - dx, static_cast<long long>(srcW) - sx});
    h = std::min({h, static_cast<long long>(dstH) - dy, static_cast<long long>(srcH) - sy});
    if (w <= 0 || h <= 0)
        return false;
    // Each origin now lies inside its surface and each size fits within it, so the casts back to
    // int lose nothing.
    c = {static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(sx),
         static_cast<int>(sy), static_cast<int>(w),  static_cast<int>(h)};
    return true;
}

} // namespace

void copyRect(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy) {
    Clip c{dx, dy, sx, sy, w, h};
    if (!clip(c, dst.width(), dst.height(), src.width(), src.height()))
        return;
    const QImage& from = src.image();
    QImage& to = dst.image();
    const qsizetype fromStride = from.bytesPerLine();
    const qsizetype toStride = to.bytesPerLine();
    const uchar* s = from.constBits() + c.sy * fromStride + c.sx * 4;
    uchar* d = to.bits() + c.dy * toStride + c.dx * 4;
    const size_t rowBytes = static_cast<size_t>(c.w) * 4;
    // Rows are copied one at a time because each image's stride, its bytes per line, may be larger
    // than the row and may differ between the two images.
    for (int y = 0; y < c.h; ++y, s += fromStride, d += toStride)
        std::memmove(d, s, rowBytes);
}

void drawMasked(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy) {
    Clip c{dx, dy, sx, sy, w, h};
    if (!clip(c, dst.width(), dst.height(), src.width(), src.height()))
        return;
    const QImage& from = src.image();
    QImage& to = dst.image();
    // The strides are counted in 32-bit pixels here, so the pointers below advance by pixels.
    const qsizetype fromStride = from.bytesPerLine() / 4;
    const qsizetype toStride = to.bytesPerLine() / 4;
    const quint32* s = reinterpret_cast<const quint32*>(from.constBits()) + c.sy * fromStride + c.sx;
    quint32* d = reinterpret_cast<quint32*>(to.bits()) + c.dy * toStride + c.dx;
    for (int y = 0; y < c.h; ++y, s += fromStride, d += toStride) {
        for (int x = 0; x < c.w; ++x) {
            const quint32 pixel = s[x];
            // Only the colour bits are tested: a pixel with colour 0 is transparent whatever its
            // top byte, so 0xff000000 leaves the destination pixel as it was, while 0xff000001 is
            // drawn.
            d[x] = (pixel & 0x00ffffffu) != 0 ? pixel : d[x];
        }
    }
}

} // namespace dustmire
