// Helpers shared by the six weapon pictures: metal and wood fills, outlined parts, screws.
#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

#include <cstdint>
#include <initializer_list>

namespace dustmire::assets {

// A transparent ARGB32 canvas of the weapon's size in game pixels, for the screen scale.
QImage weaponCanvas(int width, int height, qreal ratio);

// A closed outline through the points.
QPainterPath polygonPath(std::initializer_list<QPointF> points);

// Polished metal, lit from above: a vertical gradient from light through mid to dark.
QBrush metalBrush(double top, double bottom, const QColor& light, const QColor& mid,
                  const QColor& dark);

// Wood with wavy grain running along the weapon, as a texture covering the whole canvas, its
// grain as fine as the screen scale's pixels.
QBrush woodBrush(int width, int height, std::uint32_t seed, const QColor& base, qreal ratio);

// Fills a part and outlines it with a thin dark line.
void drawPart(QPainter& painter, const QPainterPath& part, const QBrush& fill,
              const QColor& outline = QColor(18, 18, 20), double outlineWidth = 1.1);

// A thin light line along an edge, where the light catches it.
void drawGlint(QPainter& painter, const QPointF& from, const QPointF& to,
               const QColor& colour = QColor(255, 255, 255, 170), double width = 1.0);

// A small round screw head.
void drawScrew(QPainter& painter, const QPointF& at, double radius);

// A soft coloured glow around a point (lenses, energy cells).
void drawGlow(QPainter& painter, const QPointF& at, double radius, const QColor& colour);

// The six pictures, one function each.
QImage silverPistol(qreal ratio);
QImage oldLongPistol(qreal ratio);
QImage laserPistol(qreal ratio);
QImage energyPistol(qreal ratio);
QImage assaultRifle(qreal ratio);
QImage scopedRifle(qreal ratio);

} // namespace dustmire::assets
