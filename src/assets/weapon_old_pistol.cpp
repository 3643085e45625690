// Weapon 1: an old, dark, long-barrelled revolver with a wooden grip.
#include "assets/paint_kit.h"
#include "assets/weapon_painting.h"

namespace dustmire::assets {

QImage oldLongPistol(qreal ratio) {
    // Coordinates below are in the 92 × 49 layout given to weaponCanvas. The grip goes down first
    // so the frame and cylinder cover its top.
    QImage image = weaponCanvas(92, 49, ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor blued(92, 98, 112);
    const QColor bluedMid(46, 50, 60);
    const QColor bluedDark(16, 17, 22);

    // Wooden grip, curved like an old plough handle, with a brass cap.
    QPainterPath grip;
    // Both sides of the grip bend back towards the bottom: the front edge runs from (30, 22) to
    // (22, 46), and the back edge rises from (9, 46) to (16, 21).
    grip.moveTo(16, 21);
    grip.lineTo(30, 22);
    grip.cubicTo(27, 30, 24, 38, 22, 46);
    grip.lineTo(9, 46);
    grip.cubicTo(9, 36, 11, 28, 16, 21);
    grip.closeSubpath();
    drawPart(painter, grip, woodBrush(92, 49, 31u, QColor(128, 72, 34), ratio), QColor(40, 20, 8));
    // The brass cap spans y 43–47 over the grip's bottom edge at y 46.
    drawPart(painter, polygonPath({{9, 43}, {22, 43}, {22, 47}, {9, 47}}),
             metalBrush(43, 47, QColor(250, 220, 140), QColor(190, 150, 70), QColor(100, 70, 20)));
    drawScrew(painter, {19, 31}, 1.4);

    // Trigger guard and trigger.
    QPainterPath guard;
    guard.moveTo(31, 24);
    guard.cubicTo(31, 34, 45, 34, 45, 23);
    painter.setBrush(Qt::NoBrush);
    // As on the other guards, a thick dark stroke with a thinner blued one over it gives an edged
    // rim.
    painter.setPen(QPen(bluedDark, 3.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(guard);
    painter.setPen(QPen(blued, 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(guard);
    drawPart(painter, polygonPath({{36, 23}, {39, 23}, {37, 30}, {35, 29}}), QBrush(bluedDark));

    // Frame and hammer.
    drawPart(painter, polygonPath({{14, 12}, {48, 11}, {48, 24}, {30, 24}, {17, 22}, {13, 17}}),
             metalBrush(11, 24, blued, bluedMid, bluedDark));
    // The hammer reaches back and up to (10, 3), behind the frame.
    drawPart(painter, polygonPath({{15, 12}, {8, 5}, {10, 3}, {19, 10}}),
             metalBrush(3, 12, blued, bluedMid, bluedDark));

    // The fluted cylinder.
    drawPart(
        painter,
        polygonPath({{24, 8}, {44, 8}, {45, 10}, {45, 22}, {44, 24}, {24, 24}, {23, 22}, {23, 10}}),
        metalBrush(8, 24, QColor(120, 126, 140), bluedMid, bluedDark));
    // Three flute lines across the cylinder, at y 12, 16 and 20.
    painter.setPen(QPen(bluedDark, 1.0));
    for (int y : {12, 16, 20})
        painter.drawLine(QPointF(25, y), QPointF(43, y));

    // The long barrel with its rib and front sight.
    drawPart(painter, polygonPath({{44, 10}, {90, 10}, {90, 17}, {44, 18}}),
             metalBrush(10, 18, blued, bluedMid, bluedDark));
    drawPart(painter, polygonPath({{44, 8}, {88, 9}, {88, 10.5}, {44, 10.5}}), QBrush(bluedMid));
    drawPart(painter, polygonPath({{84, 9}, {86, 4}, {88, 4}, {88, 9}}), QBrush(bluedMid));
    drawPart(painter, polygonPath({{46, 18}, {70, 17}, {70, 20}, {46, 21}}),
             metalBrush(17, 21, blued, bluedMid, bluedDark));
    painter.setPen(Qt::NoPen);
    // A small dark ellipse at x 90 marks the bore at the muzzle face.
    painter.setBrush(QColor(5, 5, 8));
    painter.drawEllipse(QPointF(90, 13.5), 0.8, 1.8);

    // Highlights along the rib and the top of the cylinder, drawn last.
    drawGlint(painter, {45, 11.3}, {89, 11.3}, QColor(200, 210, 235, 150));
    drawGlint(painter, {25, 9.3}, {43, 9.3}, QColor(200, 210, 235, 150));
    return image;
}

} // namespace dustmire::assets
