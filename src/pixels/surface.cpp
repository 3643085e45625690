// Rectangle copy and masked copy between RGB32 surfaces, clipped to both.
#include "pixels/surface.h"

#include "pixels/masked_rows.h"

#include <algorithm>
#include <cstring>

namespace dustmire {

namespace {

// RGB32 keeps its alpha byte at 0xff; Qt relies on that when it paints or converts the image.
constexpr quint32 opaque = 0xff000000u;

} // namespace

Surface::Surface(int width, int height, QRgb fill)
    : m_image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32) {
    m_image.fill(fill | opaque);
}

Surface::Surface(const QImage& picture) : m_image(picture.convertToFormat(QImage::Format_RGB32)) {}

namespace {

// The part of a copy's rectangle that lies inside both surfaces.
struct Clip {
    int dx, dy, sx, sy, w, h;
};

// Narrows the rectangle to the pixels inside both surfaces; false when none is left.
bool clip(Clip& c, int dstW, int dstH, int srcW, int srcH) {
    if (c.w <= 0 || c.h <= 0)
        return false;
    // Work in 64 bits so that no sum of ints can overflow.
    long long dx = c.dx, dy = c.dy, sx = c.sx, sy = c.sy, w = c.w, h = c.h;
    auto cutLeading = [](long long& a, long long& b, long long& size) {
        const long long cut = std::max({0LL, -a, -b});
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
    c = {static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(sx),
         static_cast<int>(sy), static_cast<int>(w),  static_cast<int>(h)};
    return true;
}

// Rows of the two rectangles share memory only when both are in one image.
bool rowsMayOverlap(const QImage& a, const QImage& b) {
    return a.constBits() == b.constBits();
}

} // namespace

void copyRect(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy) {
    Clip c{dx, dy, sx, sy, w, h};
    if (!clip(c, dst.width(), dst.height(), src.width(), src.height()))
        return;
    QImage& to = dst.image();
    uchar* d = to.bits() + c.dy * to.bytesPerLine() + c.dx * 4;
    const QImage& from = src.image();
    const uchar* s = from.constBits() + c.sy * from.bytesPerLine() + c.sx * 4;
    const qsizetype fromStride = from.bytesPerLine();
    const qsizetype toStride = to.bytesPerLine();
    const size_t rowBytes = static_cast<size_t>(c.w) * 4;
    // Within one image a copy downwards must run from the last row up, as in any overlapping move.
    if (rowsMayOverlap(from, to) && s < d) {
        s += (c.h - 1) * fromStride;
        d += (c.h - 1) * toStride;
        for (int y = 0; y < c.h; ++y, s -= fromStride, d -= toStride)
            std::memmove(d, s, rowBytes);
        return;
    }
    for (int y = 0; y < c.h; ++y, s += fromStride, d += toStride)
        std::memmove(d, s, rowBytes);
}

void drawMasked(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy) {
    Clip c{dx, dy, sx, sy, w, h};
    if (!clip(c, dst.width(), dst.height(), src.width(), src.height()))
        return;
    QImage& to = dst.image();
    const QImage& from = src.image();
    quint32* d = reinterpret_cast<quint32*>(to.bits()); // bits() first: a shared image detaches
    if (rowsMayOverlap(from, to)) {
        // Drawing a surface onto itself: take the frame out first so the rows cannot overlap.
        const Surface frame(from.copy(c.sx, c.sy, c.w, c.h));
        drawMasked(dst, c.dx, c.dy, c.w, c.h, frame, 0, 0);
        return;
    }
    const qsizetype fromStride = from.bytesPerLine() / 4;
    const qsizetype toStride = to.bytesPerLine() / 4;
    const quint32* s =
        reinterpret_cast<const quint32*>(from.constBits()) + c.sy * fromStride + c.sx;
    drawMaskedRows({d + c.dy * toStride + c.dx, toStride, s, fromStride, c.w, c.h},
                   fastestMaskedLoop());
}

} // namespace dustmire
