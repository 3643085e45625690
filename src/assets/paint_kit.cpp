// Small painting helpers shared by the built-in pictures.
#include "assets/paint_kit.h"

#include <algorithm>
#include <cmath>

namespace dustmire::assets {

// xorshift32 with shifts 13, 17 and 5. A nonzero state never turns zero, which is why the
// constructor replaces a zero seed.
std::uint32_t Dice::next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

double Dice::unit() {
    // Keeps the top 24 bits and divides by 2^24, so the largest result is (2^24 - 1) / 2^24, just
    // under 1.
    return (next() >> 8) / 16777216.0;
}

double Dice::range(double low, double high) {
    return low + (high - low) * unit();
}

int Dice::below(int count) {
    // A count of zero or less gives 0 instead of a modulo by zero; below(6) gives 0 to 5.
    return count <= 0 ? 0 : int(next() % std::uint32_t(count));
}

double latticeValue(int x, int y, std::uint32_t seed) {
    // Mixes the two coordinates and the seed with multiplies and shift-xors, so a given point and
    // seed always give the same value; the top 24 bits become [0, 1) as in unit().
    std::uint32_t h = seed ^ (std::uint32_t(x) * 0x27d4eb2du) ^ (std::uint32_t(y) * 0x165667b1u);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return (h >> 8) / 16777216.0;
}

namespace {

double smooth(double t) {
    // Smoothstep: 0 at 0, 1 at 1 and flat at both ends, so neighbouring cells meet without a
    // crease; smooth(0.5) is 0.5.
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

// Bilinear blend of the hashes at the cell's four corners, eased by smooth(). With x = 15 and cell
// = 10: fx = 1.5, ix = 1, tx = 0.5. floor() keeps negative coordinates in the right cell.
double valueNoise(double x, double y, double cell, std::uint32_t seed) {
    const double fx = x / cell;
    const double fy = y / cell;
    const int ix = int(std::floor(fx));
    const int iy = int(std::floor(fy));
    const double tx = smooth(fx - ix);
    const double ty = smooth(fy - iy);
    const double a = latticeValue(ix, iy, seed);
    const double b = latticeValue(ix + 1, iy, seed);
    const double c = latticeValue(ix, iy + 1, seed);
    const double d = latticeValue(ix + 1, iy + 1, seed);
    const double top = a + (b - a) * tx;
    const double bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

double fractalNoise(double x, double y, double cell, int octaves, std::uint32_t seed) {
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * valueNoise(x, y, cell, seed + std::uint32_t(i) * 7919u);
        total += weight;
        weight *= 0.5;
        cell *= 0.5;
    }
    return sum / total;
}

QSize sizeAt(QSize size, qreal ratio) {
    // The 1e-9 absorbs rounding in the product: 100 x 1.1 is slightly above 110 in double and
    // would otherwise round up to 111. A true fraction still rounds up: 61 x 1.25 = 76.25 gives
    // 77.
    return {int(std::ceil(size.width() * ratio - 1e-9)),
            int(std::ceil(size.height() * ratio - 1e-9))};
}

QImage canvasAt(QSize size, qreal ratio, QImage::Format format) {
    QImage image(sizeAt(size, ratio), format);
    // With this ratio a painter on the image works in game pixels and Qt scales its output to the
    // larger pixel grid.
    image.setDevicePixelRatio(ratio);
    // Starts fully clear; the callers that use RGB32 fill the image black afterwards.
    image.fill(Qt::transparent);
    return image;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    // t is clamped, so values outside 0..1 give one of the two ends; alpha is blended along with
    // the colour.
    t = std::clamp(t, 0.0, 1.0);
    return QColor(int(std::lround(a.red() + (b.red() - a.red()) * t)),
                  int(std::lround(a.green() + (b.green() - a.green()) * t)),
                  int(std::lround(a.blue() + (b.blue() - a.blue()) * t)),
                  int(std::lround(a.alpha() + (b.alpha() - a.alpha()) * t)));
}

QColor shade(const QColor& c, double factor) {
    // Alpha is left unchanged; only the colour channels are scaled and clamped.
    auto channel = [factor](int v) { return std::clamp(int(std::lround(v * factor)), 0, 255); };
    return QColor(channel(c.red()), channel(c.green()), channel(c.blue()), c.alpha());
}

QImage spriteOnBlack(const QImage& layer) {
    // Converting to non-premultiplied ARGB32 makes the colour channels the figure's true colour,
    // not the colour scaled down by its coverage.
    const QImage source = layer.convertToFormat(QImage::Format_ARGB32);
    QImage sprite(source.size(), QImage::Format_RGB32);
    sprite.setDevicePixelRatio(layer.devicePixelRatio());
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(sprite.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = in[x];
            // Coverage below 128 of 255 counts as outside the figure.
            if (qAlpha(p) < 128) {
                out[x] = qRgb(0, 0, 0);
            } else if (qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0) {
                // A covered pixel that is pure black is nudged to (1, 1, 1) so it is not mistaken
                // for the transparent colour.
                out[x] = qRgb(1, 1, 1);
            } else {
                out[x] = qRgb(qRed(p), qGreen(p), qBlue(p));
            }
        }
    }
    return sprite;
}

} // namespace dustmire::assets
