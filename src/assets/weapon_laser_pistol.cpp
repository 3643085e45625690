// Weapon 2: a futuristic black laser pistol with glowing red strips and a red lens.
#include "assets/paint_kit.h"
#include "assets/weapon_painting.h"

namespace dustmire::assets {

QImage laserPistol(qreal ratio) {
    // Coordinates below are in the 78 × 71 layout given to weaponCanvas. The grip, power cell and
    // guard are drawn first; the body then covers their top edges at y 34–36.
    QImage image = weaponCanvas(78, 71, ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor blackLight(96, 98, 108);
    const QColor blackMid(34, 35, 40);
    const QColor blackDark(8, 8, 10);
    const QColor red(255, 40, 30);

    // Angular grip with a glowing red power cell.
    const QPainterPath grip = polygonPath(
        {{14, 34}, {34, 34}, {31, 52}, {33, 64}, {28, 68}, {10, 68}, {8, 60}, {11, 44}});
    drawPart(painter, grip, metalBrush(34, 68, blackLight, blackMid, blackDark));
    // The inset red cell sits inside the grip, and the glow is centred on it at (20, 52).
    drawPart(painter, polygonPath({{16, 44}, {26, 44}, {24, 60}, {14, 60}}),
             metalBrush(44, 60, QColor(255, 150, 120), red, QColor(120, 0, 0)), QColor(60, 0, 0));
    drawGlow(painter, {20, 52}, 9, red);

    // Trigger guard: a sharp open fin.
    drawPart(painter,
             polygonPath(
                 {{34, 34}, {52, 34}, {46, 46}, {36, 46}, {38, 42}, {44, 42}, {46, 37}, {34, 37}}),
             metalBrush(34, 46, blackLight, blackMid, blackDark));
    drawPart(painter, polygonPath({{38, 36}, {41, 36}, {39, 41}, {37, 40}}), QBrush(red),
             QColor(80, 0, 0));

    // The main body: a wedge with fins on top.
    const QPainterPath body =
        polygonPath({{4, 16}, {20, 12}, {58, 12}, {70, 18}, {70, 30}, {56, 36}, {8, 36}, {4, 30}});
    drawPart(painter, body, metalBrush(12, 36, blackLight, blackMid, blackDark));
    // The two fins are drawn after the body, with their bases on its top edge at y 12.
    drawPart(painter, polygonPath({{24, 12}, {30, 5}, {36, 5}, {34, 12}}),
             metalBrush(5, 12, blackLight, blackMid, blackDark));
    drawPart(painter, polygonPath({{40, 12}, {46, 7}, {50, 7}, {49, 12}}),
             metalBrush(7, 12, blackLight, blackMid, blackDark));
    // The emitter at the front.
    drawPart(painter, polygonPath({{68, 17}, {76, 20}, {76, 28}, {68, 31}}),
             metalBrush(17, 31, blackLight, blackMid, blackDark));

    // Glowing red strips along the side and the lens.
    painter.setPen(QPen(QColor(255, 40, 30, 90), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 24), QPointF(62, 24));
    painter.setPen(QPen(red, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 24), QPointF(62, 24));
    painter.setPen(QPen(QColor(255, 200, 180), 0.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(12, 24), QPointF(60, 24));
    painter.setPen(QPen(red, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(14, 31), QPointF(50, 31));
    // The glow at the front of the emitter goes under the lens ellipse drawn next.
    drawGlow(painter, {75, 24}, 6, red);
    painter.setPen(QPen(QColor(90, 0, 0), 0.8));
    painter.setBrush(QColor(255, 120, 100));
    painter.drawEllipse(QPointF(75.5, 24), 1.6, 3.0);

    drawGlint(painter, {21, 13}, {57, 13}, QColor(200, 200, 220, 150));
    drawScrew(painter, {8, 20}, 1.3);
    drawScrew(painter, {52, 32}, 1.3);
    return image;
}

} // namespace dustmire::assets
