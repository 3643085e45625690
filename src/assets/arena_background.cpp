// The arena background: dry, cracked brown ground seen from above, with two bands of stony rubble.
#include "assets/assets.h"
#include "assets/paint_kit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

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

// How much of the point lies in a rubble band, 0..1, with ragged edges.
double rubbleAmount(double x, double y) {
    double amount = 0.0;
    const double ragged = 0.55 + 0.9 * fractalNoise(x, y, 34.0, 4, 501u);
    for (const RubbleBand& band : bands) {
        const double d = distanceToSegment({x, y}, band.from, band.to, nullptr);
        const double t = std::clamp((band.halfWidth * ragged - d) / 8.0 + 0.5, 0.0, 1.0);
        amount = std::max(amount, t * t * (3.0 - 2.0 * t));
    }
    return amount;
}

// A smooth field sampled every few pixels and blended in between: the broad features of the
// ground change slowly, so they need not be worked out for every pixel.
class CoarseField {
public:
    template <typename Function>
    CoarseField(Function f) : m_columns(arenaWidth / step + 2), m_rows(arenaHeight / step + 2) {
        m_values.resize(std::size_t(m_columns * m_rows));
        for (int j = 0; j < m_rows; ++j)
            for (int i = 0; i < m_columns; ++i)
                m_values[std::size_t(j * m_columns + i)] = f(double(i * step), double(j * step));
    }

    // At a point of the picture in game pixels (a fraction between pixels at a finer scale).
    double at(double x, double y) const {
        const int i = int(x) / step;
        const int j = int(y) / step;
        const double tx = (x - i * step) / double(step);
        const double ty = (y - j * step) / double(step);
        const double* row = &m_values[std::size_t(j * m_columns + i)];
        const double top = row[0] + (row[1] - row[0]) * tx;
        const double bottom = row[m_columns] + (row[m_columns + 1] - row[m_columns]) * tx;
        return top + (bottom - top) * ty;
    }

private:
    static constexpr int step = 4;
    int m_columns;
    int m_rows;
    std::vector<double> m_values;
};

// The dried mud splits into plates: one jittered point per grid cell, each plate the area
// nearest its point; cracks run along the borders between plates.
class MudPlates {
public:
    MudPlates(double cell, std::uint32_t seed)
        : m_inverseCell(1.0 / cell), m_columns(int(arenaWidth / cell) + 6),
          m_rows(int(arenaHeight / cell) + 6) {
        for (int j = 0; j < m_rows; ++j)
            for (int i = 0; i < m_columns; ++i) {
                const int gx = i - margin;
                const int gy = j - margin;
                m_points.push_back({(gx + 0.1 + 0.8 * latticeValue(gx, gy, seed)) * cell,
                                    (gy + 0.1 + 0.8 * latticeValue(gx, gy, seed + 1u)) * cell});
                m_values.push_back(latticeValue(gx, gy, seed + 2u));
            }
    }

    // Distance from (x, y) to the border of its plate, and a value that belongs to the plate.
    void edge(double x, double y, double* distance, double* plateValue) const {
        // The wobble never moves a point more than a cell outside the picture, so the sum
        // stays positive and truncation floors it.
        const int cx = int(x * m_inverseCell + margin);
        const int cy = int(y * m_inverseCell + margin);
        int best[3] = {-1, -1, -1};
        double bestD2[3] = {1e30, 1e30, 1e30};
        for (int j = cy - 1; j <= cy + 1; ++j)
            for (int i = cx - 1; i <= cx + 1; ++i) {
                const int k = j * m_columns + i;
                const QPointF& p = m_points[std::size_t(k)];
                const double d2 = (p.x() - x) * (p.x() - x) + (p.y() - y) * (p.y() - y);
                if (d2 < bestD2[2]) {
                    int at = 2;
                    while (at > 0 && d2 < bestD2[at - 1]) {
                        best[at] = best[at - 1];
                        bestD2[at] = bestD2[at - 1];
                        --at;
                    }
                    best[at] = k;
                    bestD2[at] = d2;
                }
            }
        const QPointF& p1 = m_points[std::size_t(best[0])];
        double nearestBorder = 1e30;
        for (int n = 1; n < 3; ++n) {
            const QPointF& p2 = m_points[std::size_t(best[n])];
            const QPointF dir = p2 - p1;
            const QPointF mid = (p1 + p2) / 2.0;
            const double length = std::sqrt(dir.x() * dir.x() + dir.y() * dir.y());
            nearestBorder = std::min(nearestBorder,
                                     ((mid.x() - x) * dir.x() + (mid.y() - y) * dir.y()) / length);
        }
        *distance = nearestBorder;
        *plateValue = m_values[std::size_t(best[0])];
    }

private:
    static constexpr int margin = 2;
    double m_inverseCell;
    int m_columns;
    int m_rows;
    std::vector<QPointF> m_points;
    std::vector<double> m_values;
};

// A colour being worked out, in floating point.
struct Tint {
    double r, g, b;
    Tint scaled(double f) const { return {r * f, g * f, b * f}; }
    Tint towards(const Tint& o, double t) const {
        t = std::clamp(t, 0.0, 1.0);
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t};
    }
    QRgb rgb() const {
        auto channel = [](double v) { return std::clamp(int(v + 0.5), 0, 255); };
        return qRgb(channel(r), channel(g), channel(b));
    }
};

void paintGround(QImage& image) {
    const Tint darkEarth{104, 74, 48};
    const Tint lightEarth{170, 131, 90};
    const Tint crackColour{52, 36, 24};
    const Tint rubbleDark{122, 104, 82};
    const Tint rubbleLight{186, 168, 140};

    const CoarseField broad([](double x, double y) { return fractalNoise(x, y, 96.0, 4, 11u); });
    const CoarseField rubble([](double x, double y) { return rubbleAmount(x, y); });
    const CoarseField wobbleX(
        [](double x, double y) { return (valueNoise(x, y, 21.0, 13u) - 0.5) * 16.0; });
    const CoarseField wobbleY(
        [](double x, double y) { return (valueNoise(x, y, 21.0, 14u) - 0.5) * 16.0; });
    const CoarseField crackWidth(
        [](double x, double y) { return 0.6 + 1.5 * valueNoise(x, y, 30.0, 17u); });
    const CoarseField fineCracks([](double x, double y) {
        return std::clamp(fractalNoise(x, y, 70.0, 2, 18u) * 2.0 - 0.7, 0.0, 1.0);
    });
    const MudPlates plates(52.0, 15u);
    const MudPlates chips(19.0, 16u);

    // Every pixel of the picture is worked out at its place in game pixels; the grain is a
    // pixel's own, so a finer scale shows a finer grain.
    const double step = 1.0 / image.devicePixelRatio();
    for (int py = 0; py < image.height(); ++py) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        const double y = py * step;
        for (int px = 0; px < image.width(); ++px) {
            const double x = px * step;
            const double grain = latticeValue(px, py, 12u) - 0.5;
            const double stony = rubble.at(x, y);

            // Cracks: the borders of wobbly plates of dried mud, wider and darker in places.
            const double wx = x + wobbleX.at(x, y);
            const double wy = y + wobbleY.at(x, y);
            double plateEdge, plateValue;
            plates.edge(wx, wy, &plateEdge, &plateValue);
            const double width = crackWidth.at(x, y);
            double crack = std::clamp((width - plateEdge) / 1.2 + 0.5, 0.0, 1.0);
            // Finer cracks split the plates into chips in some places only.
            const double fine = fineCracks.at(x, y);
            double chipShade = 0.0;
            if (fine > 0.0) {
                double chipEdge, chipValue;
                chips.edge(wx, wy, &chipEdge, &chipValue);
                crack = std::max(crack,
                                 0.55 * fine * std::clamp((0.55 - chipEdge) / 0.8 + 0.5, 0.0, 1.0));
                chipShade = 0.08 * fine * (chipValue - 0.5);
            }
            const double rim = std::clamp(1.0 - std::abs(plateEdge - width - 1.8) / 1.6, 0.0, 1.0);

            // A plate is lighter on its raised rim and darkens a little towards its border,
            // where it curls up from the ground.
            const double light = (0.96 + 0.14 * plateValue + chipShade + grain * 0.10) *
                                 (1.0 + 0.07 * rim) *
                                 (0.94 + 0.06 * std::clamp(plateEdge / 10.0, 0.0, 1.0));
            Tint earth = darkEarth.towards(lightEarth, broad.at(x, y) * 1.2 - 0.1).scaled(light);
            earth = earth.towards(crackColour, crack * (1.0 - 0.85 * stony));

            if (stony > 0.0) {
                const Tint gravel = rubbleDark.towards(
                    rubbleLight, valueNoise(x, y, 5.0, 19u) * 1.3 - 0.15 + grain * 0.9);
                earth = earth.towards(gravel, stony * 0.85);
            }
            line[px] = earth.rgb();
        }
    }
}

// An irregular stone outline around the origin: a rough polygon, turned by the angle.
QPolygonF stoneOutline(Dice& dice, double radius, double squash, double angle) {
    const int corners = 5 + dice.below(4);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    QPolygonF polygon;
    for (int k = 0; k < corners; ++k) {
        const double a = (k + dice.range(-0.3, 0.3)) * 2.0 * M_PI / corners;
        const double r = radius * dice.range(0.7, 1.1);
        const double x = std::cos(a) * r;
        const double y = std::sin(a) * r * squash;
        polygon << QPointF(x * c - y * s, x * s + y * c);
    }
    return polygon;
}

void paintStone(QPainter& painter, Dice& dice, const QPointF& centre, double radius) {
    const double squash = dice.range(0.55, 0.95);
    const double angle = dice.range(0.0, M_PI);
    const int grey = 112 + dice.below(90);
    const int warm = dice.below(26);
    const QColor stone(grey + warm / 2, grey - 6 + warm / 3 - dice.below(8),
                       grey - 16 - dice.below(16));
    const QPolygonF outline = stoneOutline(dice, radius, squash, angle).translated(centre);

    // The shadow falls to the lower left, as the figures' shadows do.
    painter.setBrush(QColor(38, 26, 16, 120));
    painter.drawPolygon(outline.translated(-radius * 0.35 - 0.6, radius * 0.3 + 0.6));
    if (radius < 2.2) {
        // Grit: too small to show shading.
        painter.setBrush(stone);
        painter.drawPolygon(outline);
        return;
    }
    // Lit from the upper right.
    QLinearGradient gradient(centre + QPointF(radius, -radius), centre + QPointF(-radius, radius));
    gradient.setColorAt(0.0, shade(stone, 1.25));
    gradient.setColorAt(0.5, stone);
    gradient.setColorAt(1.0, shade(stone, 0.6));
    painter.setBrush(gradient);
    painter.drawPolygon(outline);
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
        const int count = int(length * 1.7);
        for (int i = 0; i < count; ++i) {
            const double t = dice.unit();
            const double spread = (dice.unit() + dice.unit() + dice.unit() - 1.5) / 1.5;
            const QPointF centre =
                band.from + along * t + normal * (spread * band.halfWidth * 1.15);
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

QImage arenaBackground(qreal ratio) {
    QImage image = canvasAt({arenaWidth, arenaHeight}, ratio, QImage::Format_RGB32);
    paintGround(image);
    paintStones(image);
    return image;
}

} // namespace dustmire::assets
