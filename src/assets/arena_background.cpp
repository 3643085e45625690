// The arena background: dry, cracked brown ground seen from above, with two bands of stony rubble.
#include "assets/assets.h"
#include "assets/paint_kit.h"

#include <QPolygonF>
#include <QTransform>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace dustmire::assets {

namespace {

constexpr int arenaWidth = 640;
constexpr int arenaHeight = 284;

// A band of rubble along a line, a little wavy at its edges.
struct RubbleBand {
    QPointF from;
    QPointF to;
    double halfWidth;
};

const RubbleBand bands[] = {
    {{330.0, -30.0}, {670.0, 95.0}, 34.0},  // top right
    {{-30.0, 300.0}, {335.0, 150.0}, 30.0}, // lower left towards the centre
};

// Distance from p to the segment, and where along it (0..1) the nearest point lies.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b, double* along) {
    const QPointF ab = b - a;
    const double length2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = ((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / length2;
    t = std::clamp(t, 0.0, 1.0);
    if (along)
        *along = t;
    const QPointF n = a + ab * t - p;
    return std::sqrt(n.x() * n.x() + n.y() * n.y());
}

// How much of the pixel lies in a rubble band, 0..1, with ragged edges.
double rubbleAmount(double x, double y) {
    double amount = 0.0;
    for (const RubbleBand& band : bands) {
        const double d = distanceToSegment({x, y}, band.from, band.to, nullptr);
        const double ragged = band.halfWidth * (0.55 + 0.9 * fractalNoise(x, y, 34.0, 4, 501u));
        const double t = std::clamp((ragged - d) / 8.0 + 0.5, 0.0, 1.0);
        amount = std::max(amount, t * t * (3.0 - 2.0 * t));
    }
    return amount;
}

// Distance to the nearest edge of a jittered Voronoi cell, and a value for the cell itself.
struct CellEdge {
    double distance;
    double cellValue;
};

CellEdge voronoiEdge(double x, double y, double cell, std::uint32_t seed) {
    const int cx = int(std::floor(x / cell));
    const int cy = int(std::floor(y / cell));
    QPointF points[25];
    int ids[25][2];
    int count = 0;
    int nearest = 0;
    double nearestD2 = 1e30;
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            const int gx = cx + i;
            const int gy = cy + j;
            const QPointF p((gx + 0.1 + 0.8 * latticeValue(gx, gy, seed)) * cell,
                            (gy + 0.1 + 0.8 * latticeValue(gx, gy, seed + 1u)) * cell);
            const double d2 = (p.x() - x) * (p.x() - x) + (p.y() - y) * (p.y() - y);
            if (d2 < nearestD2) {
                nearestD2 = d2;
                nearest = count;
            }
            ids[count][0] = gx;
            ids[count][1] = gy;
            points[count++] = p;
        }
    double edge = 1e30;
    const QPointF p1 = points[nearest];
    for (int k = 0; k < count; ++k) {
        if (k == nearest)
            continue;
        const QPointF p2 = points[k];
        const QPointF mid = (p1 + p2) / 2.0;
        const QPointF dir = p2 - p1;
        const double length = std::sqrt(dir.x() * dir.x() + dir.y() * dir.y());
        const double d = ((mid.x() - x) * dir.x() + (mid.y() - y) * dir.y()) / length;
        edge = std::min(edge, d);
    }
    return {edge, latticeValue(ids[nearest][0], ids[nearest][1], seed + 2u)};
}

void paintGround(QImage& image) {
    const QColor darkEarth(104, 74, 48);
    const QColor lightEarth(170, 131, 90);
    const QColor crackColour(52, 36, 24);
    const QColor rubbleDark(122, 104, 82);
    const QColor rubbleLight(186, 168, 140);
    for (int y = 0; y < arenaHeight; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < arenaWidth; ++x) {
            const double broad = fractalNoise(x, y, 96.0, 4, 11u);
            const double grain = latticeValue(x, y, 12u) - 0.5;
            const double rubble = rubbleAmount(x, y);

            // Cracks: the edges of wobbly plates of dried mud, wider and darker in places.
            const double wx = x + (valueNoise(x, y, 21.0, 13u) - 0.5) * 16.0;
            const double wy = y + (valueNoise(x, y, 21.0, 14u) - 0.5) * 16.0;
            const CellEdge big = voronoiEdge(wx, wy, 52.0, 15u);
            const CellEdge small = voronoiEdge(wx, wy, 19.0, 16u);
            const double width = 0.6 + 1.5 * valueNoise(x, y, 30.0, 17u);
            double crack = std::clamp((width - big.distance) / 1.2 + 0.5, 0.0, 1.0);
            const double fineMask = std::clamp(fractalNoise(x, y, 70.0, 2, 18u) * 2.0 - 0.7, 0.0, 1.0);
            crack = std::max(crack, 0.55 * fineMask *
                                        std::clamp((0.55 - small.distance) / 0.8 + 0.5, 0.0, 1.0));
            const double rim = std::clamp(1.0 - std::abs(big.distance - width - 1.8) / 1.6, 0.0, 1.0);

            QColor earth = mix(darkEarth, lightEarth, broad * 1.2 - 0.1);
            earth = shade(earth, 0.93 + 0.14 * big.cellValue + 0.06 * small.cellValue + grain * 0.10);
            earth = shade(earth, 1.0 + 0.07 * rim);
            // A plate darkens slightly towards its edges, where it curls up from the ground.
            earth = shade(earth, 0.94 + 0.06 * std::clamp(big.distance / 10.0, 0.0, 1.0));
            earth = mix(earth, crackColour, crack * (1.0 - 0.85 * rubble));

            QColor stones = mix(rubbleDark, rubbleLight,
                                fractalNoise(x, y, 7.0, 3, 19u) * 1.3 - 0.15 + grain * 0.9);
            const QColor pixel = mix(earth, stones, rubble * 0.85);
            line[x] = pixel.rgb();
        }
    }
}

// An irregular stone outline: a rough polygon with rounded corners.
QPainterPath stoneOutline(Dice& dice, double radius, double squash) {
    const int corners = 5 + dice.below(4);
    QPolygonF polygon;
    for (int k = 0; k < corners; ++k) {
        const double a = (k + dice.range(-0.3, 0.3)) * 2.0 * M_PI / corners;
        const double r = radius * dice.range(0.7, 1.1);
        polygon << QPointF(std::cos(a) * r, std::sin(a) * r * squash);
    }
    QPainterPath path;
    const int n = polygon.size();
    path.moveTo((polygon[n - 1] + polygon[0]) / 2.0);
    for (int k = 0; k < n; ++k)
        path.quadTo(polygon[k], (polygon[k] + polygon[(k + 1) % n]) / 2.0);
    path.closeSubpath();
    return path;
}

void paintStone(QPainter& painter, Dice& dice, const QPointF& centre, double radius) {
    const double squash = dice.range(0.55, 0.95);
    const double angle = dice.range(0.0, 180.0);
    const int grey = 112 + dice.below(90);
    const int warm = dice.below(26);
    const QColor stone(grey + warm / 2, grey - 6 + warm / 3 - dice.below(8), grey - 16 - dice.below(16));
    const QPainterPath outline = stoneOutline(dice, radius, squash);

    painter.save();
    painter.translate(centre);
    // The shadow falls to the lower left, as the figures' shadows do.
    painter.setBrush(QColor(38, 26, 16, 120));
    painter.drawPath(outline.translated(-radius * 0.35 - 0.6, radius * 0.3 + 0.6));
    painter.rotate(angle);
    QRadialGradient gradient(QPointF(0, 0), radius * 1.3);
    gradient.setFocalPoint(QTransform().rotate(-angle).map(QPointF(radius * 0.35, -radius * 0.35)));
    gradient.setColorAt(0.0, shade(stone, 1.22));
    gradient.setColorAt(0.55, stone);
    gradient.setColorAt(1.0, shade(stone, 0.6));
    painter.setBrush(gradient);
    painter.drawPath(outline);
    painter.restore();
}

// Loose stones, thickest along the middle of each band, and a few strays on the open ground.
void paintStones(QImage& image) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    Dice dice(2024u);
    for (const RubbleBand& band : bands) {
        const QPointF along = band.to - band.from;
        const double length = std::sqrt(along.x() * along.x() + along.y() * along.y());
        const QPointF normal(-along.y() / length, along.x() / length);
        const int count = int(length * 2.2);
        for (int i = 0; i < count; ++i) {
            const double t = dice.unit();
            const double spread = (dice.unit() + dice.unit() + dice.unit() - 1.5) / 1.5;
            const QPointF centre = band.from + along * t + normal * (spread * band.halfWidth * 1.15);
            const double big = dice.unit();
            const double radius = 1.0 + 5.5 * big * big * big * (1.0 - std::abs(spread) * 0.6);
            paintStone(painter, dice, centre, radius);
        }
    }
    for (int i = 0; i < 70; ++i) {
        const QPointF centre(dice.range(0, arenaWidth), dice.range(0, arenaHeight));
        paintStone(painter, dice, centre, dice.range(0.8, 2.2));
    }
}

} // namespace

QImage arenaBackground() {
    QImage image(arenaWidth, arenaHeight, QImage::Format_RGB32);
    paintGround(image);
    paintStones(image);
    return image;
}

} // namespace dustmire::assets
