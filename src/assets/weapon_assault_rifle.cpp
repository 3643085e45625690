// Weapon 4: an assault rifle with wooden furniture and a curved magazine.
#include "assets/paint_kit.h"
#include "assets/weapon_painting.h"

namespace dustmire::assets {

QImage assaultRifle(qreal ratio) {
    // Coordinates below are in the 134 × 49 layout given to weaponCanvas. The parts are drawn back
    // to front, so each later part overlaps the ones before it.
    QImage image = weaponCanvas(134, 49, ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor steelLight(150, 154, 162);
    const QColor steel(70, 74, 80);
    const QColor steelDark(22, 23, 26);
    // The wood brush is built for the same 134 × 49 size and ratio as the canvas. Both the stock
    // and the handguard use it; seed 44 gives this gun its own grain.
    const QBrush wood = woodBrush(134, 49, 44u, QColor(150, 78, 34), ratio);

    // Stock.
    drawPart(painter, polygonPath({{2, 15}, {38, 13}, {38, 23}, {8, 34}, {2, 34}}), wood,
             QColor(44, 20, 6));
    // A dark butt plate over the back edge of the stock.
    drawPart(painter, polygonPath({{1, 15}, {4, 15}, {4, 34}, {1, 34}}),
             QBrush(QColor(30, 26, 22)));

    // Curved magazine.
    QPainterPath magazine;
    // The front edge of the magazine curves down and forward to (84, 44), and the back edge curves
    // back up to the receiver, so it bends forward. The magazine is drawn before the receiver,
    // which covers its top end.
    magazine.moveTo(60, 23);
    magazine.lineTo(72, 23);
    magazine.cubicTo(73, 32, 77, 39, 84, 44);
    magazine.lineTo(74, 48);
    magazine.cubicTo(66, 42, 61, 33, 60, 23);
    magazine.closeSubpath();
    // The gradient spans the magazine's own y 23 to 48, so its light-to-dark ramp fits the part.
    drawPart(painter, magazine, metalBrush(23, 48, steelLight, steel, steelDark));
    painter.setPen(QPen(steelDark, 0.8));
    painter.drawLine(QPointF(63, 28), QPointF(74, 27));

    // Pistol grip and trigger guard.
    drawPart(painter, polygonPath({{44, 23}, {53, 23}, {50, 40}, {42, 40}}),
             metalBrush(23, 40, QColor(110, 70, 40), QColor(70, 40, 20), QColor(30, 16, 8)));
    // The guard is an open path drawn with no brush, so only the thick stroke shows.
    QPainterPath guard;
    guard.moveTo(52, 24);
    guard.cubicTo(52, 31, 59, 31, 60, 24);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(steelDark, 2.0));
    painter.drawPath(guard);

    // Receiver with its dust cover and cocking handle.
    drawPart(painter, polygonPath({{36, 12}, {82, 12}, {82, 24}, {36, 24}}),
             metalBrush(12, 24, steelLight, steel, steelDark));
    // A strip above the receiver, from y 9 to 12; the light square drawn next is the cocking
    // handle on its side.
    drawPart(painter, polygonPath({{40, 9}, {78, 10}, {80, 12}, {38, 12}}),
             metalBrush(9, 12, steelLight, steel, steelDark));
    drawPart(painter, polygonPath({{72, 14}, {77, 14}, {77, 17}, {72, 17}}), QBrush(steelLight));

    // Gas tube, wooden handguard, barrel and muzzle brake, front sight.
    drawPart(painter, polygonPath({{80, 9}, {112, 9}, {112, 13}, {80, 13}}),
             metalBrush(9, 13, steelLight, steel, steelDark));
    drawPart(painter, polygonPath({{82, 13}, {106, 13}, {106, 23}, {84, 24}}), wood,
             QColor(44, 20, 6));
    drawPart(painter, polygonPath({{106, 14}, {127, 14}, {127, 19}, {106, 19}}),
             metalBrush(14, 19, steelLight, steel, steelDark));
    // The muzzle brake, at y 12.5–20.5, is taller than the barrel's 14–19 and overlaps its last
    // three units.
    drawPart(painter, polygonPath({{124, 12.5}, {132, 12.5}, {132, 20.5}, {124, 20.5}}),
             metalBrush(12, 21, steelLight, steel, steelDark));
    drawPart(painter, polygonPath({{111, 9}, {113, 3}, {116, 3}, {116, 9}}), QBrush(steel));
    drawPart(painter, polygonPath({{76, 10}, {78, 6}, {82, 6}, {82, 10}}), QBrush(steel));

    // Translucent highlights along the top of the receiver and of the barrel, drawn last so
    // nothing covers them.
    drawGlint(painter, {37, 13.2}, {81, 13.2}, QColor(220, 225, 235, 150));
    drawGlint(painter, {107, 15}, {126, 15}, QColor(220, 225, 235, 130));
    drawScrew(painter, {58, 18}, 1.4);
    return image;
}

} // namespace dustmire::assets
