// The alien: a lanky grey-green creature on two backward-bending legs, with a great skull and
// long clawed arms reaching ahead as it walks left.
#include "creature.h"

#include "assets/paint_kit.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace dustmire::pack {

namespace {

// An outline colour and three skin tones, light to dark, shared by the gradients and the limbs.
const QColor outline(20, 36, 24);
const QColor skinLight(176, 214, 160);
const QColor skin(112, 156, 104);
const QColor skinDark(52, 84, 56);

void paintLeg(QPainter& painter, const QPointF& hip, double phase, bool far) {
    // The ankle swings up to 9 pixels either side of the hip and lifts up to 4.5 pixels only while
    // cos(phase) is positive, resting at y 79 otherwise.
    const double reach = std::sin(phase) * 9.0;
    const double lift = std::max(0.0, std::cos(phase)) * 4.5;
    const QPointF ankle(hip.x() + reach, 79.0 - lift);
    const QPointF knee = kneeFor(hip, ankle, 15.5, true);
    // Far limbs take assets::shade(skin, 0.7) so the pair can be told apart.
    const QColor colour = far ? assets::shade(skin, 0.7) : skin;
    paintLimb(painter, QPolygonF({hip, knee, ankle}), colour, 4.0, outline);
    // A long foot with two toes, pointing the way it walks.
    paintLimb(painter, QPolygonF({ankle, ankle + QPointF(-6.0, 2.5)}), colour, 2.4, outline);
    paintLimb(painter, QPolygonF({ankle, ankle + QPointF(-3.0, 3.0)}), colour, 1.8, outline);
}

void paintArm(QPainter& painter, const QPointF& shoulder, double phase, bool far) {
    const double swing = std::sin(phase) * 5.0;
    // The hand reaches 13 pixels ahead of the shoulder and 17 below, swings up to 5 pixels, and
    // rises 0.4 of the swing at either end of it.
    const QPointF hand(shoulder.x() - 13.0 - swing, shoulder.y() + 17.0 - std::abs(swing) * 0.4);
    const QPointF elbow = kneeFor(shoulder, hand, 11.0, true);
    const QColor colour = far ? assets::shade(skin, 0.7) : skin;
    paintLimb(painter, QPolygonF({shoulder, elbow, hand}), colour, 2.6, outline);
    painter.setPen(QPen(QColor(60, 56, 40), 1.2, Qt::SolidLine, Qt::RoundCap));
    // Three claws fanned 1.6 pixels apart, drawn dark, then their outer parts in a thinner light
    // stroke; the hand's ellipse goes on last over their roots.
    for (int k = -1; k <= 1; ++k)
        painter.drawLine(hand, hand + QPointF(-3.2, 1.8 + k * 1.6));
    painter.setPen(QPen(QColor(226, 220, 190), 0.6, Qt::SolidLine, Qt::RoundCap));
    for (int k = -1; k <= 1; ++k)
        painter.drawLine(hand + QPointF(-1.2, 0.7 + k * 0.6), hand + QPointF(-3.2, 1.8 + k * 1.6));
    painter.setPen(QPen(outline, 0.7));
    painter.setBrush(colour);
    painter.drawEllipse(hand, 1.8, 1.6);
}

} // namespace

void paintAlien(QPainter& painter, const CreatureFrame& frame) {
    // stride maps to one full cycle; the absolute cosine makes the bob peak twice per cycle.
    const double phase = 2.0 * M_PI * frame.stride;
    const double bob = std::abs(std::cos(phase)) * 1.5;
    const QPointF hip(35, 50 + bob);
    const QPointF shoulder(28, 32 + bob);

    paintGroundShadow(painter, QPointF(27, 80.6), 18, 3.2);
    // Far limbs go first, half a cycle off the near ones so the legs alternate, and the body, near
    // leg, neck, head and near arm then overlap them in that order.
    paintArm(painter, shoulder + QPointF(3, 0), phase + M_PI, true);
    paintLeg(painter, hip + QPointF(2, -1), phase + M_PI, true);

    // A thin, stooping body with ribs and a short tail.
    QPainterPath body;
    body.moveTo(25, 30 + bob);
    body.cubicTo(33, 26 + bob, 39, 32 + bob, 40, 44 + bob);
    body.cubicTo(41, 50 + bob, 46, 53 + bob, 54, 58 + bob);
    body.cubicTo(46, 57 + bob, 38, 56 + bob, 31, 53 + bob);
    body.cubicTo(27, 46 + bob, 24, 38 + bob, 25, 30 + bob);
    QLinearGradient bodyShade(24, 0, 42, 0);
    bodyShade.setColorAt(0.0, skinLight);
    bodyShade.setColorAt(0.6, skin);
    bodyShade.setColorAt(1.0, skinDark);
    painter.setPen(QPen(outline, 1.1));
    painter.setBrush(bodyShade);
    painter.drawPath(body);
    painter.setPen(QPen(skinDark, 0.8));
    // Four ribs, each starting a little further right and lower than the last.
    for (int k = 0; k < 4; ++k)
        painter.drawLine(QPointF(27 + k * 0.6, 35 + k * 3.5 + bob),
                         QPointF(34 + k * 0.8, 34 + k * 3.8 + bob));

    paintLeg(painter, hip, phase, false);

    paintLimb(painter, QPolygonF({QPointF(22, 25 + bob), QPointF(27, 33 + bob)}), skin, 3.5,
              outline);

    // The great skull, swept back, with slanted dark eyes and a thin mouth.
    QPainterPath head;
    head.moveTo(12, 18 + bob);
    head.cubicTo(10, 8 + bob, 20, 1 + bob, 34, 3 + bob);
    head.cubicTo(44, 4 + bob, 46, 12 + bob, 38, 16 + bob);
    head.cubicTo(32, 19 + bob, 28, 22 + bob, 24, 28 + bob);
    head.cubicTo(20, 31 + bob, 14, 28 + bob, 12, 18 + bob);
    QRadialGradient headShade(QPointF(20, 9 + bob), 24);
    headShade.setColorAt(0.0, skinLight);
    headShade.setColorAt(0.55, skin);
    headShade.setColorAt(1.0, skinDark);
    painter.setPen(QPen(outline, 1.1));
    painter.setBrush(headShade);
    painter.drawPath(head);
    painter.setPen(QPen(skinDark, 0.7));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: an arc from 20 to 140 degrees across the skull.
    painter.drawArc(QRectF(24, 4 + bob, 16, 10), 20 * 16, 120 * 16);
    // save and restore confine the eye's translation and -28 degree tilt to the eye and its
    // highlight.
    painter.save();
    painter.translate(17.5, 15 + bob);
    painter.rotate(-28);
    painter.setPen(QPen(outline, 0.6));
    painter.setBrush(QColor(22, 20, 34));
    painter.drawEllipse(QPointF(0, 0), 4.2, 2.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 220, 255, 200));
    painter.drawEllipse(QPointF(-1.2, -0.6), 1.0, 0.6);
    painter.restore();
    painter.setPen(QPen(outline, 0.9));
    painter.drawLine(QPointF(14, 23 + bob), QPointF(19, 25 + bob));

    paintArm(painter, shoulder, phase, false);

    // Wounds follow frame.hurt over the united outline of body and head.
    paintWounds(painter, body.united(head), frame.hurt, 202u);
}

} // namespace dustmire::pack
