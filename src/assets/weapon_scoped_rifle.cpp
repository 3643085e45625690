// Weapon 5: a long bolt-action rifle with a wooden stock and a telescopic sight.
#include "assets/paint_kit.h"
#include "assets/weapon_painting.h"

#include <QLinearGradient>

namespace dustmire::assets {

// Paints the rifle on a 189 by 57 canvas in back-to-front order, so each later part covers the
// overlapping edges of the ones before. The wood texture uses the same size and seed 55 each time,
// so the grain comes out the same in every picture.
QImage scopedRifle(qreal ratio) {
    QImage image = weaponCanvas(189, 57, ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor steelLight(140, 146, 156);
    const QColor steel(60, 64, 72);
    const QColor steelDark(16, 17, 20);
    const QBrush wood = woodBrush(189, 57, 55u, QColor(156, 92, 44), ratio);

    // The wooden stock: butt, wrist and a long forestock.
    QPainterPath stock;
    stock.moveTo(3, 24);
    stock.lineTo(30, 27);
    stock.cubicTo(42, 29, 48, 28, 56, 27);
    stock.lineTo(124, 28);
    stock.lineTo(124, 35);
    stock.lineTo(76, 37);
    stock.cubicTo(66, 37, 60, 40, 52, 42);
    stock.cubicTo(40, 44, 24, 48, 3, 52);
    stock.closeSubpath();
    drawPart(painter, stock, wood, QColor(48, 22, 6));
    // The dark butt plate is drawn after the stock so it covers the stock's rear edge between x 3
    // and 5.
    drawPart(painter, polygonPath({{1, 23}, {5, 24}, {5, 52}, {1, 53}}),
             QBrush(QColor(34, 28, 24)));
    // Each diagonal stroke runs 3 right and 4 down. At x 60, 63, 66, 69 and 72 this gives five
    // strokes across the wrist.
    painter.setPen(QPen(QColor(60, 30, 10, 150), 0.8));
    for (int x = 60; x <= 72; x += 3)
        painter.drawLine(QPointF(x, 33), QPointF(x + 3, 37));

    // Receiver, bolt handle, trigger and guard.
    drawPart(painter, polygonPath({{56, 23}, {96, 23}, {96, 31}, {56, 31}}),
             metalBrush(23, 31, steelLight, steel, steelDark));
    // The bolt handle is a thick round-capped line, and its knob is drawn at the lower end.
    painter.setPen(QPen(steelDark, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(64, 28), QPointF(60, 37));
    painter.setPen(QPen(steelDark, 0.8));
    painter.setBrush(QColor(120, 124, 132));
    painter.drawEllipse(QPointF(59.5, 38), 2.2, 2.2);
    QPainterPath guard;
    guard.moveTo(72, 36);
    guard.cubicTo(72, 44, 84, 44, 85, 36);
    // The guard is an open curve, so the knob's brush has to be cleared first. Otherwise drawPath
    // would fill the area between the curve and its chord.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(steelDark, 1.8));
    painter.drawPath(guard);
    painter.drawLine(QPointF(77, 36), QPointF(76, 41));

    // The long barrel, slightly tapered, with a crowned muzzle.
    drawPart(painter, polygonPath({{96, 25}, {186, 26.5}, {186, 30}, {96, 31}}),
             metalBrush(25, 31, steelLight, steel, steelDark));
    // The muzzle block overlaps the barrel's last 4 pixels and stands slightly taller, so it reads
    // as a crown.
    drawPart(painter, polygonPath({{182, 25.5}, {188, 25.5}, {188, 31}, {182, 31}}),
             metalBrush(25, 31, steelLight, steel, steelDark));

    // The telescopic sight on two rings.
    for (double x : {70.0, 104.0})
        drawPart(painter, polygonPath({{x - 3, 16}, {x + 3, 16}, {x + 4, 23}, {x - 4, 23}}),
                 metalBrush(16, 23, steelLight, steel, steelDark));
    // The tube is drawn after the rings, so it covers the top 2 pixels of each ring (y 16 to 18)
    // and they seem to hold it.
    drawPart(painter, polygonPath({{58, 11}, {118, 11}, {118, 18}, {58, 18}}),
             metalBrush(11, 18, steelLight, steel, steelDark));
    // Each bell's gradient spans its own top and bottom, 8 to 21 here and 5 to 24 in front, so the
    // shading matches the part's height.
    drawPart(painter, polygonPath({{44, 8}, {52, 9}, {58, 11}, {58, 18}, {52, 20}, {44, 21}}),
             metalBrush(8, 21, steelLight, steel, steelDark));
    drawPart(painter, polygonPath({{118, 11}, {128, 6}, {140, 5}, {140, 24}, {128, 23}, {118, 18}}),
             metalBrush(5, 24, steelLight, steel, steelDark));
    drawPart(painter, polygonPath({{84, 5}, {92, 5}, {92, 11}, {84, 11}}),
             metalBrush(5, 11, steelLight, steel, steelDark));
    drawPart(painter, polygonPath({{86, 18}, {90, 18}, {90, 21}, {86, 21}}), QBrush(steel));
    // Lenses catching the light.
    QLinearGradient lens(0, 5, 0, 24);
    lens.setColorAt(0.0, QColor(190, 220, 255));
    lens.setColorAt(0.5, QColor(70, 60, 160));
    lens.setColorAt(1.0, QColor(20, 10, 50));
    drawPart(painter, polygonPath({{139, 5.5}, {141.5, 6.5}, {141.5, 22.5}, {139, 23.5}}),
             QBrush(lens), QColor(10, 10, 20), 0.7);
    drawPart(painter, polygonPath({{42.5, 9}, {44.5, 8.5}, {44.5, 20.5}, {42.5, 20}}), QBrush(lens),
             QColor(10, 10, 20), 0.7);

    drawGlint(painter, {59, 12.2}, {117, 12.2}, QColor(230, 235, 245, 170));
    // The glint runs from 26.2 down to 27.3 to follow the barrel's tapered top edge, which slopes
    // from 25 to 26.5.
    drawGlint(painter, {97, 26.2}, {181, 27.3}, QColor(230, 235, 245, 120));
    drawGlint(painter, {20, 27.2}, {50, 29.3}, QColor(255, 220, 170, 110), 1.2);
    return image;
}

} // namespace dustmire::assets
