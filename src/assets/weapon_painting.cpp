// Helpers shared by the six weapon pictures.
#include "assets/weapon_painting.h"
#include "assets/paint_kit.h"

#include <QLinearGradient>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>

namespace dustmire::assets {

QImage weaponCanvas(int width, int height, qreal ratio) {
    // ARGB32 gives the canvas an alpha channel, so it can hold a weapon shape on a see-through
    // background.
    return canvasAt({width, height}, ratio, QImage::Format_ARGB32);
}

// The initializer list is copied into a QPolygonF. closeSubpath joins the last point back to the
// first, so the outline stroke also draws the closing edge.
QPainterPath polygonPath(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// The gradient is vertical in painter coordinates, from y = top to y = bottom. Its stops are light
// at 0, mid at 0.35, mid shaded by 0.8 at 0.7, and dark at 1. For top 12 and bottom 24, mid falls
// at y 16.2 and the third stop at y 20.4. Beyond either end the end colour carries on, which is
// Qt's default pad spread.
QBrush metalBrush(double top, double bottom, const QColor& light, const QColor& mid,
                  const QColor& dark) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0.0, light);
    gradient.setColorAt(0.35, mid);
    gradient.setColorAt(0.7, shade(mid, 0.8));
    gradient.setColorAt(1.0, dark);
    return QBrush(gradient);
}

QBrush woodBrush(int width, int height, std::uint32_t seed, const QColor& base, qreal ratio) {
    const QSize size = sizeAt({width, height}, ratio);
    // step turns a texture pixel index back into layout units, so the grain lands in the same
    // place whatever the ratio.
    const double step = 1.0 / ratio;
    QImage texture(size, QImage::Format_RGB32);
    for (int py = 0; py < size.height(); ++py) {
        QRgb* line = reinterpret_cast<QRgb*>(texture.scanLine(py));
        const double y = py * step;
        for (int px = 0; px < size.width(); ++px) {
            const double x = px * step;
            // The rings are bent by noise sampled at a quarter of the x rate, which stretches the
            // warp along the length of the wood. The noise value is scaled by 9 units of y.
            const double warp = fractalNoise(x * 0.25, y, 6.0, 2, seed) * 9.0;
            // The sine repeats every 2π/1.7 ≈ 3.7 units of warped y. Squaring it in light sharpens
            // the bright bands.
            const double grain = 0.5 + 0.5 * std::sin((y + warp) * 1.7);
            // The flecks use the pixel indices rather than the layout units, so they vary per
            // texture pixel; centred on 0, they move light by at most about ±0.04.
            const double fleck = latticeValue(px, py, seed + 3u) - 0.5;
            // Light ranges from about 0.74, in a dark band with a dark fleck, to 1.12, in a bright
            // band with a bright fleck.
            const double light = 0.78 + 0.3 * grain * grain + 0.08 * fleck;
            line[px] = shade(base, light).rgb();
        }
    }
    // The texture's pixels are the screen's: the brush lays them out in game pixels.
    QBrush brush(texture);
    // The texture is built at pixel size; scaling the brush by 1/ratio maps each texel onto
    // 1/ratio layout units. At ratio 1 no transform is needed.
    if (ratio != 1.0)
        brush.setTransform(QTransform::fromScale(1.0 / ratio, 1.0 / ratio));
    return brush;
}

void drawPart(QPainter& painter, const QPainterPath& part, const QBrush& fill,
              const QColor& outline, double outlineWidth) {
    // Sets both the pen and the brush and leaves them on the painter; callers set their own pen
    // before drawing plain lines afterwards.
    painter.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(fill);
    painter.drawPath(part);
}

void drawGlint(QPainter& painter, const QPointF& from, const QPointF& to, const QColor& colour,
               double width) {
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
}

void drawScrew(QPainter& painter, const QPointF& at, double radius) {
    // The gradient's centre is shifted up and left by 0.4 radius and it reaches 1.6 radius, so the
    // head is lightest at its top-left.
    QRadialGradient head(at - QPointF(radius * 0.4, radius * 0.4), radius * 1.6);
    head.setColorAt(0.0, QColor(235, 235, 240));
    head.setColorAt(1.0, QColor(70, 70, 76));
    painter.setPen(QPen(QColor(20, 20, 22), 0.6));
    painter.setBrush(head);
    painter.drawEllipse(at, radius, radius);
    // The slot crosses the centre at a slant, with the same dark pen. For radius 1.4 it runs from
    // (-0.84, +0.42) to (+0.84, -0.42) around the screw centre.
    painter.drawLine(at + QPointF(-radius * 0.6, radius * 0.3),
                     at + QPointF(radius * 0.6, -radius * 0.3));
}

void drawGlow(QPainter& painter, const QPointF& at, double radius, const QColor& colour) {
    QRadialGradient glow(at, radius);
    // The colour's own alpha is replaced by 200 at the centre and 0 at the edge, so a colour
    // passed with alpha 120 still glows at 200 in the middle.
    QColor centre = colour;
    centre.setAlpha(200);
    QColor edge = colour;
    edge.setAlpha(0);
    glow.setColorAt(0.0, centre);
    glow.setColorAt(1.0, edge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(at, radius, radius);
}

} // namespace dustmire::assets
