// Weapon 3: a bulky grey energy pistol with coil rings and a glowing cyan cell.
#include "assets/paint_kit.h"
#include "assets/weapon_painting.h"

namespace dustmire::assets {

QImage energyPistol(qreal ratio) {
    // Coordinates below are in the 65 × 52 layout given to weaponCanvas. The grip and guard are
    // drawn first so the body covers their top ends.
    QImage image = weaponCanvas(65, 52, ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor greyLight(226, 230, 234);
    const QColor grey(150, 156, 162);
    const QColor greyDark(66, 70, 76);
    const QColor cyan(60, 230, 255);

    // Chunky grip.
    drawPart(painter, polygonPath({{12, 28}, {30, 28}, {28, 48}, {25, 51}, {11, 51}, {9, 47}}),
             metalBrush(28, 51, QColor(120, 124, 130), QColor(80, 84, 90), QColor(36, 38, 42)));
    painter.setPen(QPen(QColor(40, 42, 46), 1.0));
    // Four grooves across the grip, at y 33, 37, 41 and 45.
    for (int y = 33; y <= 45; y += 4)
        painter.drawLine(QPointF(12, y), QPointF(27, y));

    // Trigger guard.
    QPainterPath guard;
    guard.moveTo(30, 29);
    guard.cubicTo(30, 40, 44, 40, 44, 29);
    painter.setBrush(Qt::NoBrush);
    // The guard is stroked twice, thick dark and then thin grey on top, which leaves a dark rim
    // around a grey core.
    painter.setPen(QPen(greyDark, 3.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(guard);
    painter.setPen(QPen(grey, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(guard);

    // The bulky rounded body.
    QPainterPath body;
    body.addRoundedRect(QRectF(4, 7, 44, 24), 9, 9);
    drawPart(painter, body, metalBrush(7, 31, greyLight, grey, greyDark));

    // The emitter: a cone of coil rings.
    drawPart(painter, polygonPath({{46, 11}, {58, 14}, {58, 24}, {46, 27}}),
             metalBrush(11, 27, greyLight, grey, greyDark));
    // The rings step forward by 4 and shrink by 1.3 in half-height: i = 0 spans y 10–28 at x 47,
    // and i = 2 spans y 12.6–25.4 at x 55. This follows the cone, which narrows from 11–27 to
    // 14–24. Each ring's gradient covers its own span.
    for (int i = 0; i < 3; ++i) {
        QPainterPath ring;
        const double x = 47 + i * 4.0;
        const double h = 9.0 - i * 1.3;
        ring.addRoundedRect(QRectF(x, 19 - h, 2.6, h * 2), 1.2, 1.2);
        drawPart(painter, ring,
                 metalBrush(19 - h, 19 + h, QColor(255, 210, 150), QColor(190, 120, 50),
                            QColor(90, 50, 10)),
                 QColor(40, 24, 6), 0.7);
    }
    drawPart(painter, polygonPath({{58, 15}, {63, 17}, {63, 21}, {58, 23}}),
             metalBrush(15, 23, greyLight, grey, greyDark));
    // The glow is centred on the tip piece at (62, 19).
    drawGlow(painter, {62, 19}, 5, cyan);

    // The energy cell in a window on the side, and a vent grille.
    QPainterPath window;
    window.addRoundedRect(QRectF(10, 12, 26, 8), 4, 4);
    // The window is drawn opaque first; the translucent glow is then laid over it and its
    // surroundings.
    drawPart(painter, window, metalBrush(12, 20, QColor(220, 255, 255), cyan, QColor(0, 90, 130)),
             QColor(20, 40, 50));
    drawGlow(painter, {23, 16}, 10, QColor(60, 230, 255, 120));
    painter.setPen(QPen(greyDark, 1.0));
    // Seven vent slots, at x 14 to 38 every 4, below the window and above the grip.
    for (int x = 14; x <= 38; x += 4)
        painter.drawLine(QPointF(x, 23), QPointF(x, 28));

    drawGlint(painter, {10, 8.5}, {42, 8.5});
    drawScrew(painter, {42, 14}, 1.4);
    drawScrew(painter, {7, 25}, 1.4);
    return image;
}

} // namespace dustmire::assets
