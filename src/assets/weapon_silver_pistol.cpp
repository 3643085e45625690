// Weapon 0: a large silver semi-automatic pistol with a black rubber grip.
#include "assets/paint_kit.h"
#include "assets/weapon_painting.h"

namespace dustmire::assets {

// Paints the pistol on a 78 by 67 canvas. Later parts cover earlier ones: grip, guard, frame,
// slide, then details and glints.
QImage silverPistol(qreal ratio) {
    QImage image = weaponCanvas(78, 67, ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor silverLight(250, 251, 255);
    const QColor silver(196, 199, 206);
    const QColor silverDark(104, 107, 116);

    // Grip: black rubber, raked back, with a silver backstrap.
    const QPainterPath grip =
        polygonPath({{20, 29}, {41, 29}, {37, 62}, {34, 65}, {15, 65}, {12, 61}, {15, 40}});
    // The rubber grip uses the metal gradient with greys, so it is lit from above like the steel.
    drawPart(painter, grip,
             metalBrush(29, 65, QColor(80, 80, 86), QColor(44, 44, 48), QColor(18, 18, 20)));
    // A dot is placed every 3 pixels. Rows where y is odd (35, 41, ...) shift right by 1, which
    // staggers the dots. The contains test keeps every dot inside the grip outline.
    painter.setPen(QPen(QColor(90, 90, 96, 160), 0.8));
    for (int y = 35; y < 62; y += 3)
        for (int x = 18; x < 37; x += 3)
            if (grip.contains(QPointF(x + (y % 2), y)))
                painter.drawPoint(QPointF(x + (y % 2), y));
    // The backstrap shares three of the grip's rear points, so it covers that edge exactly.
    drawPart(painter, polygonPath({{12, 61}, {15, 40}, {20, 29}, {23, 29}, {18, 42}, {15, 63}}),
             metalBrush(29, 65, silverLight, silver, silverDark));

    // Trigger guard and trigger.
    QPainterPath guard;
    guard.moveTo(40, 31);
    guard.cubicTo(40, 45, 58, 45, 58, 31);
    painter.setBrush(Qt::NoBrush);
    // The guard is stroked twice, first 4.2 wide in black and then 2.4 wide in silver. This leaves
    // a dark rim about 0.9 wide on each side.
    painter.setPen(QPen(QColor(18, 18, 20), 4.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(guard);
    painter.setPen(QPen(silver, 2.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(guard);
    drawPart(painter, polygonPath({{46, 31}, {50, 31}, {48, 40}, {45, 39}}),
             QBrush(QColor(30, 30, 34)));

    // Frame under the slide, and the muzzle.
    drawPart(painter, polygonPath({{18, 25}, {72, 25}, {72, 31}, {60, 31}, {58, 34}, {18, 34}}),
             metalBrush(25, 34, silver, QColor(150, 153, 160), silverDark));
    // The slide: heavy and polished, with grip serrations at the back and an ejection port.
    const QPainterPath slide =
        polygonPath({{10, 9}, {74, 9}, {76, 11}, {76, 24}, {74, 26}, {10, 26}, {8, 23}, {8, 12}});
    drawPart(painter, slide, metalBrush(9, 26, silverLight, silver, silverDark));
    painter.setPen(QPen(QColor(90, 92, 100), 0.9));
    for (int x = 13; x <= 27; x += 3)
        painter.drawLine(QPointF(x, 12), QPointF(x - 1, 24));
    // The port's gradient runs from dark at the top to lighter at the bottom, the reverse of the
    // slide's, so it reads as a recess.
    drawPart(painter, polygonPath({{40, 12}, {54, 12}, {54, 17}, {40, 17}}),
             metalBrush(12, 17, QColor(40, 40, 44), QColor(70, 70, 76), QColor(120, 120, 126)));
    painter.setPen(QPen(QColor(120, 122, 130), 0.8));
    painter.drawLine(QPointF(30, 19), QPointF(70, 19));
    drawPart(painter, polygonPath({{75, 13}, {77.5, 13}, {77.5, 21}, {75, 21}}),
             QBrush(QColor(40, 40, 44)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(10, 10, 12));
    painter.drawEllipse(QPointF(76.6, 17), 0.9, 1.6);

    // Sights and hammer.
    drawPart(painter, polygonPath({{68, 9}, {70, 5}, {72, 5}, {72, 9}}), QBrush(silverDark));
    drawPart(painter, polygonPath({{12, 9}, {13, 5}, {18, 5}, {18, 9}}), QBrush(silverDark));
    // The hammer sits behind the slide's rear face at x 8.
    drawPart(painter, polygonPath({{3, 12}, {8, 12}, {9, 18}, {5, 18}}),
             QBrush(QColor(60, 60, 66)));

    drawGlint(painter, {11, 10.2}, {73, 10.2});
    drawGlint(painter, {30, 26.5}, {70, 26.5}, QColor(255, 255, 255, 90));
    drawScrew(painter, {30, 31}, 1.6);
    return image;
}

} // namespace dustmire::assets
