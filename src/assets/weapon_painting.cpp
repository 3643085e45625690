// Helpers shared by the six weapon pictures.
#include "assets/weapon_painting.h"
#include "assets/paint_kit.h"

#include <QLinearGradient>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>

namespace dustmire::assets {

QImage weaponCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QPainterPath polygonPath(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QBrush metalBrush(double top, double bottom, const QColor& light, const QColor& mid,
                  const QColor& dark) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0.0, light);
    gradient.setColorAt(0.35, mid);
    gradient.setColorAt(0.7, shade(mid, 0.8));
    gradient.setColorAt(1.0, dark);
    return QBrush(gradient);
}

QBrush woodBrush(int width, int height, std::uint32_t seed, const QColor& base) {
    QImage texture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(texture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double warp = fractalNoise(x * 0.25, y, 6.0, 2, seed) * 9.0;
            const double grain = 0.5 + 0.5 * std::sin((y + warp) * 1.7);
            const double fleck = latticeValue(x, y, seed + 3u) - 0.5;
            const double light = 0.78 + 0.3 * grain * grain + 0.08 * fleck;
            line[x] = shade(base, light).rgb();
        }
    }
    return QBrush(texture);
}

void drawPart(QPainter& painter, const QPainterPath& part, const QBrush& fill,
              const QColor& outline, double outlineWidth) {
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
    QRadialGradient head(at - QPointF(radius * 0.4, radius * 0.4), radius * 1.6);
    head.setColorAt(0.0, QColor(235, 235, 240));
    head.setColorAt(1.0, QColor(70, 70, 76));
    painter.setPen(QPen(QColor(20, 20, 22), 0.6));
    painter.setBrush(head);
    painter.drawEllipse(at, radius, radius);
    painter.drawLine(at + QPointF(-radius * 0.6, radius * 0.3),
                     at + QPointF(radius * 0.6, -radius * 0.3));
}

void drawGlow(QPainter& painter, const QPointF& at, double radius, const QColor& colour) {
    QRadialGradient glow(at, radius);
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
