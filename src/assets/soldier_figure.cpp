// The player's soldier: camouflage trousers, a brown vest, bare arms, his shadow to the left.
#include "assets/soldier_figure.h"
#include "assets/paint_kit.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace dustmire::assets {

namespace {

// Palette shared by every painter in this file; outline is the dark edge that paintLimb lays under
// each limb and that the body parts use as their pen.
const QColor outline(38, 28, 20);
const QColor skin(214, 160, 118);
const QColor skinShade(150, 98, 66);
const QColor vest(124, 84, 46);
const QColor vestDark(78, 52, 28);
const QColor camoBase(92, 110, 62);
const QColor bootColour(56, 40, 28);
const QColor steel(70, 74, 82);
const QColor steelLight(150, 156, 166);
const QColor woodColour(140, 80, 36);

// Angle is in radians in Qt's y-down space, so a negative angle points up and to the right; for
// example, from (1, 1) at angle 0 and distance 5 the result is (6, 1).
QPointF along(const QPointF& from, double angle, double distance) {
    return from + QPointF(std::cos(angle), std::sin(angle)) * distance;
}

// Where the elbow goes for an arm from shoulder to hand with two bones of the given length,
// bent downwards.
QPointF elbowFor(const QPointF& shoulder, const QPointF& hand, double bone) {
    // The elbow sits on the perpendicular through the midpoint, raised by the Pythagorean height
    // of a bone over half the span; for shoulder (0, 0), hand (10, 0) and bone 7.6 that is half 5,
    // rise sqrt(57.76 - 25) ≈ 5.72, elbow (5, 5.72).
    const QPointF mid = (shoulder + hand) / 2.0;
    const QPointF d = hand - shoulder;
    const double length = std::hypot(d.x(), d.y());
    const double half = length / 2.0;
    // Once the hand is two bones or more away, the rise is 0 and the elbow falls on the midpoint,
    // so the arm is drawn straight.
    const double rise = half < bone ? std::sqrt(bone * bone - half * half) : 0.0;
    QPointF normal(-d.y() / length, d.x() / length);
    // The unit normal is turned to positive y, which is down on screen; without this, an arm
    // reaching to the left would bend upwards.
    if (normal.y() < 0)
        normal = -normal;
    return mid + normal * rise;
}

// Drawn twice on the same polyline: first the outline pen 1.4 wider, then the colour on top, which
// leaves a 0.7 edge on each side; reversing the order would hide the colour.
void paintLimb(QPainter& painter, const QPolygonF& joints, const QColor& colour, double width) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outline, width + 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(joints);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(joints);
}

// With bones of 7.6, any hand closer than 15.2 gives a bent arm. The hand disc is drawn last so it
// covers the round cap at the wrist.
void paintArm(QPainter& painter, const QPointF& shoulder, const QPointF& hand) {
    const QPointF elbow = elbowFor(shoulder, hand, 7.6);
    paintLimb(painter, QPolygonF({shoulder, elbow, hand}), skin, 3.0);
    // A thin stripe 0.8 above the upper arm, in skin passed through shade at 1.15.
    painter.setPen(QPen(shade(skin, 1.15), 0.9, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(shoulder + QPointF(0, -0.8), elbow + QPointF(0, -0.8));
    painter.setPen(QPen(outline, 0.7));
    painter.setBrush(skinShade);
    painter.drawEllipse(hand, 1.9, 1.9);
}

// It is painted before paintSoldier translates the painter, so the shadow keeps its cell position
// while the body moves 3 to the left. The gradient is centred at x 18, near the feet, and its
// colours run from darker there to lighter towards the far left edge of the larger ellipse.
void paintShadow(QPainter& painter) {
    QRadialGradient gradient(QPointF(18, 56.5), 16);
    gradient.setColorAt(0.0, QColor(22, 18, 14));
    gradient.setColorAt(1.0, QColor(40, 32, 24));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QPointF(13.5, 56.5), 12.5, 3.4);
    painter.drawEllipse(QPointF(19.5, 56.8), 7.5, 2.6);
}

// One closed outline holds both legs: the waist spans 16.5 to 28.5 at y 32, the feet reach y 53,
// and the crotch is the notch at (22.5, 40).
void paintLegs(QPainter& painter) {
    QPainterPath legs;
    legs.moveTo(16.5, 32);
    legs.lineTo(28.5, 32);
    legs.lineTo(30, 53);
    legs.lineTo(24.5, 53);
    legs.lineTo(22.5, 40);
    legs.lineTo(19.5, 53);
    legs.lineTo(14, 53);
    legs.closeSubpath();
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(camoBase);
    painter.drawPath(legs);

    // The clip keeps the blotches and the side shading inside the trousers; restore removes it
    // before the crease and the boots, which must not be clipped.
    painter.save();
    painter.setClipPath(legs);
    painter.setPen(Qt::NoPen);
    // A constant seed, so each call starts its draws from the same seed.
    Dice dice(1941u);
    const QColor blotches[] = {QColor(52, 70, 36), QColor(110, 92, 58), QColor(132, 144, 92)};
    // There are 26 blotches, cycling through the three colours by i % 3. Their centres are drawn
    // over 13–31 by 31–54, a little wider than the legs, and the clip trims whatever spills over.
    for (int i = 0; i < 26; ++i) {
        painter.setBrush(blotches[i % 3]);
        painter.drawEllipse(QPointF(dice.range(13, 31), dice.range(31, 54)), dice.range(1.0, 2.6),
                            dice.range(0.8, 1.8));
    }
    // This horizontal ramp across the legs goes from a dark veil (alpha 90) on the left, through
    // clear at the middle, to a faint warm tint (alpha 40) on the right. Its rectangle covers the
    // whole leg outline.
    QLinearGradient shadeSide(14, 0, 31, 0);
    shadeSide.setColorAt(0.0, QColor(0, 0, 0, 90));
    shadeSide.setColorAt(0.5, QColor(0, 0, 0, 0));
    shadeSide.setColorAt(1.0, QColor(255, 255, 220, 40));
    painter.setBrush(shadeSide);
    painter.drawRect(QRectF(13, 30, 18, 25));
    painter.restore();
    // The crease from the crotch up is drawn after restore, so it sits on top and is not clipped.
    painter.setPen(QPen(QColor(40, 52, 28), 0.8));
    painter.drawLine(QPointF(22.5, 40), QPointF(22.5, 35));

    // Boots, toes to the right.
    for (const QRectF& boot : {QRectF(13.2, 52.2, 8.2, 4.6), QRectF(24.0, 52.2, 8.6, 4.6)}) {
        QPainterPath path;
        path.addRoundedRect(boot, 1.8, 1.8);
        painter.setPen(QPen(outline, 0.9));
        painter.setBrush(bootColour);
        painter.drawPath(path);
        painter.setPen(QPen(QColor(110, 84, 60), 0.7));
        painter.drawLine(boot.topLeft() + QPointF(1.2, 0.9), boot.topRight() + QPointF(-1.5, 0.9));
    }
}

// It runs after paintLegs, so the belt at y 30.5–33.5 covers the top of the trousers at y 32. The
// vest, whose bottom is at y 31, then covers the upper half unit of the belt.
void paintTorso(QPainter& painter) {
    // Belt, then the vest with pockets and a darker side.
    painter.setPen(QPen(outline, 0.9));
    painter.setBrush(QColor(64, 48, 30));
    painter.drawRect(QRectF(16, 30.5, 13, 3));
    painter.setBrush(QColor(190, 170, 90));
    painter.drawRect(QRectF(24.5, 31, 2.2, 2));

    QPainterPath body;
    body.moveTo(17, 17.5);
    body.cubicTo(19, 15.5, 26, 15.5, 28.5, 17.5);
    body.lineTo(29.5, 31);
    body.lineTo(16, 31);
    body.closeSubpath();
    // A horizontal ramp from vestDark at x 16 to shade(vest, 1.2) at x 30, so the dark side is at
    // the back, on the left.
    QLinearGradient vestShade(16, 0, 30, 0);
    vestShade.setColorAt(0.0, vestDark);
    vestShade.setColorAt(0.55, vest);
    vestShade.setColorAt(1.0, shade(vest, 1.2));
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(vestShade);
    painter.drawPath(body);
    painter.setPen(QPen(vestDark, 0.8));
    painter.setBrush(shade(vest, 0.9));
    // Two pocket flaps on the front half of the vest, then a seam line at x 21 behind them.
    painter.drawRect(QRectF(22.5, 21.5, 4.5, 3.8));
    painter.drawRect(QRectF(22.5, 26.0, 4.5, 3.5));
    painter.drawLine(QPointF(21, 18), QPointF(21, 30.5));

    // Neck and head, facing right: cropped dark hair, an ear, an eye and a nose.
    painter.setPen(QPen(outline, 0.9));
    // The neck is drawn first; the head ellipse spans y 3.8 to 14.2, which covers the neck's top
    // edge.
    painter.setBrush(skinShade);
    painter.drawRect(QRectF(21, 13, 4, 4));
    // The gradient centre is set right of and above the head's centre, so the face is lightest
    // towards the front.
    QRadialGradient face(QPointF(25, 7.5), 6.5);
    face.setColorAt(0.0, shade(skin, 1.1));
    face.setColorAt(1.0, skinShade);
    painter.setBrush(face);
    painter.drawEllipse(QPointF(23.2, 9.0), 4.8, 5.2);
    // The nose triangle sticks out to x 29.4, past the head's front edge at x 28.
    painter.drawPolygon(QPolygonF({QPointF(27.6, 8.2), QPointF(29.4, 10.6), QPointF(27.4, 11.0)}));
    // The hair is a cap over the back and top of the head. The curve sweeps from behind the ear to
    // the forehead, and the two straight edges close it back along the crown.
    QPainterPath hair;
    hair.moveTo(18.3, 9.5);
    hair.cubicTo(17.8, 3.2, 26.5, 2.2, 28.2, 6.8);
    hair.lineTo(22.5, 6.0);
    hair.lineTo(20.6, 9.8);
    hair.closeSubpath();
    painter.setBrush(QColor(58, 42, 28));
    painter.drawPath(hair);
    // The eye and the ear have no outline. The ear at x 21.3 lies on the back half of the head.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 22, 16));
    painter.drawEllipse(QPointF(26.2, 8.3), 0.7, 0.8);
    painter.setBrush(skinShade);
    painter.drawEllipse(QPointF(21.3, 9.4), 1.1, 1.5);
}

void paintFlash(QPainter& painter, const QPointF& muzzle, double angle, double size) {
    // The star's centre is pushed 0.6 size ahead of the muzzle so the flash starts at the barrel
    // end rather than around it.
    const QPointF centre = along(muzzle, angle, size * 0.6);
    QPolygonF star;
    // There are 14 points, 2π/14 apart: even k reach size and odd k reach 0.4 size, and k == 0,
    // the point along the shot, is 1.25 times longer. At size 4.6 that gives 4.6, 1.84 and a
    // forward tip of 5.75.
    for (int k = 0; k < 14; ++k) {
        const double a = angle + k * M_PI / 7.0;
        const double r = (k % 2 == 0 ? size : size * 0.4) * (k == 0 ? 1.25 : 1.0);
        star << along(centre, a, r);
    }
    // The soft glow disc, of radius 1.6 size, goes down first so the hard star sits on top of it.
    QRadialGradient glow(centre, size * 1.6);
    glow.setColorAt(0.0, QColor(255, 240, 160, 220));
    glow.setColorAt(1.0, QColor(255, 160, 40, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, size * 1.6, size * 1.6);
    QRadialGradient fire(centre, size * 1.2);
    fire.setColorAt(0.0, QColor(255, 255, 230));
    fire.setColorAt(0.35, QColor(255, 226, 90));
    fire.setColorAt(1.0, QColor(255, 110, 20));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fire);
    painter.drawPolygon(star);
}

// A pistol seen from the side, its grip at the origin and its barrel along +x.
void paintPistol(QPainter& painter, bool big) {
    painter.setPen(QPen(outline, 0.8));
    // The big variant draws a grip, a rounded body from x -3 to 7.5, a front band reaching x 9 and
    // a cyan strip. Otherwise there is a dark grip under a light slide from x -2.5 to 7. Both
    // front ends match the muzzle distances in paintPistolArm.
    if (big) {
        painter.setBrush(QColor(96, 100, 106));
        painter.drawRect(QRectF(-1.8, -0.5, 3.6, 5.0));
        QPainterPath body;
        body.addRoundedRect(QRectF(-3, -5, 10.5, 5.5), 2.2, 2.2);
        painter.setBrush(QColor(168, 172, 178));
        painter.drawPath(body);
        painter.setBrush(QColor(190, 120, 50));
        painter.drawRect(QRectF(7.3, -4.3, 1.7, 4.1));
        painter.setBrush(QColor(120, 230, 255));
        painter.drawRect(QRectF(-1.0, -3.8, 5.5, 1.6));
    } else {
        painter.setBrush(QColor(40, 40, 44));
        painter.drawRect(QRectF(-1.5, -0.5, 3.0, 4.2));
        painter.setBrush(QColor(200, 203, 210));
        painter.drawRect(QRectF(-2.5, -3.6, 9.5, 3.2));
    }
}

// A rifle with its grip at the origin, barrel along +x: wooden stock behind, steel in front.
void paintRifle(QPainter& painter, bool heavy) {
    painter.setPen(QPen(outline, 0.8));
    // The heavy rifle has a shorter steel receiver but a longer wooden fore-end. Its barrel ends
    // at x 27 against 24.5, the same distances paintRifleArms uses for the flash.
    const double stockEnd = heavy ? -10.5 : -10.0;
    painter.setBrush(woodColour);
    painter.drawPolygon(QPolygonF(
        {QPointF(stockEnd, -2.0), QPointF(0, -1.8), QPointF(0, 1.2), QPointF(stockEnd, 3.0)}));
    painter.setBrush(steel);
    painter.drawRect(QRectF(-0.5, -2.6, heavy ? 9 : 10, 3.2));
    painter.setBrush(woodColour);
    painter.drawRect(QRectF(heavy ? 8.5 : 9.5, -2.2, heavy ? 9 : 5.5, 2.6));
    painter.setBrush(steel);
    painter.drawRect(QRectF(heavy ? 17.5 : 15, -1.6, heavy ? 9.5 : 9.5, 1.5));
    // The heavy rifle gets a dark box on two posts above the receiver; the other gets a slanted
    // piece hanging below it.
    if (heavy) {
        painter.setBrush(QColor(40, 42, 48));
        painter.drawRect(QRectF(2, -6.2, 11, 2.4));
        painter.drawLine(QPointF(4.5, -3.8), QPointF(4.5, -2.6));
        painter.drawLine(QPointF(10.5, -3.8), QPointF(10.5, -2.6));
    } else {
        painter.setBrush(QColor(44, 46, 52));
        painter.drawPolygon(
            QPolygonF({QPointF(5, 0.6), QPointF(8, 0.6), QPointF(9.5, 5.0), QPointF(6.8, 5.6)}));
    }
    // A thin light line along the top of the receiver, drawn last so it lies over every steel
    // part.
    painter.setPen(QPen(steelLight, 0.6));
    painter.drawLine(QPointF(0.5, -2.1), QPointF(heavy ? 8 : 9, -2.1));
}

void paintPistolArm(QPainter& painter, const SoldierFrame& frame, bool big) {
    const QPointF shoulder(25.5, 19);
    // A negative angle lifts the arm. At full recoil it is -0.32 rad, about 18°, which puts a 15
    // arm's hand at about (39.7, 14.3).
    const double angle = -frame.recoil * 0.32;
    const QPointF hand = along(shoulder, angle, big ? 13.0 : 15.0);
    // The pistol arm has only two joints, so it is drawn straight with no elbow.
    paintLimb(painter, QPolygonF({shoulder, hand}), skin, 3.0);
    painter.setPen(QPen(shade(skin, 1.15), 0.9, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(shoulder + QPointF(0, -0.9), hand + QPointF(-2, -0.9));
    // The pistol is drawn in a frame with its grip at the hand and turned by the arm angle. Qt's
    // rotate takes degrees, hence the conversion.
    painter.save();
    painter.translate(hand);
    painter.rotate(angle * 180.0 / M_PI);
    paintPistol(painter, big);
    painter.restore();
    painter.setPen(QPen(outline, 0.7));
    // The hand disc is drawn after the pistol so the fist covers the grip.
    painter.setBrush(skinShade);
    painter.drawEllipse(hand, 1.9, 1.9);
    if (frame.muzzleFlash) {
        // The muzzle is 9 or 7 along the arm, matching each pistol's front end. It is then lifted
        // 2.5 in unrotated screen space, because the barrel sits above the grip's origin.
        const QPointF muzzle = along(hand, angle, big ? 9.0 : 7.0) + QPointF(0, -2.5);
        paintFlash(painter, muzzle, angle, 4.6);
    }
}

void paintRifleArms(QPainter& painter, const SoldierFrame& frame, bool heavy) {
    // At rest the heavy rifle is held almost level at -0.04 rad, and the other rifle is tilted up
    // at -0.38 rad, about 22°. Recoil lifts them a further 0.14 or 0.2 rad and pulls the grip back
    // 1.2 per unit of recoil.
    const double rest = heavy ? -0.04 : -0.38;
    const double angle = rest - frame.recoil * (heavy ? 0.14 : 0.2);
    const QPointF grip =
        QPointF(heavy ? 21.5 : 22.5, heavy ? 33.5 : 29.5) + QPointF(-frame.recoil * 1.2, 0);
    const QPointF fore = along(grip, angle, heavy ? 14.0 : 12.5);
    painter.save();
    painter.translate(grip);
    painter.rotate(angle * 180.0 / M_PI);
    // The rifle is painted before the arms so both hands lie over the stock and the fore-end.
    paintRifle(painter, heavy);
    painter.restore();
    // For the rifle across the body at rest, the rear arm runs from (20.5, 19.5) to (22.5, 29.5),
    // about 10.2 long, which is under 15.2, so elbowFor bends it.
    paintArm(painter, QPointF(20.5, 19.5), grip);
    paintArm(painter, QPointF(26, 19), fore);
    if (frame.muzzleFlash)
        paintFlash(painter, along(grip, angle, heavy ? 27.0 : 24.5) + QPointF(0, -0.8), angle, 4.2);
}

} // namespace

void paintSoldier(QPainter& painter, const SoldierFrame& frame) {
    // The shadow is painted before save and translate, so it is not moved with the body.
    paintShadow(painter);
    // The body is drawn a little left of the cell's middle, to leave room for the weapon.
    painter.save();
    painter.translate(-3, 0);
    // For the two pistol poses, the idle arm is drawn first, before the legs and torso, so the
    // body covers it.
    const bool pistol =
        frame.pose == SoldierPose::PistolArmOut || frame.pose == SoldierPose::BigPistolArmOut;
    if (pistol) // the free arm hangs behind the body
        paintArm(painter, QPointF(19.5, 19.5), QPointF(18.5, 32.5));
    // Back-to-front order: legs, then torso over the waist, then the weapon and arms over the
    // torso.
    paintLegs(painter);
    paintTorso(painter);
    // The switch covers all four SoldierPose values.
    switch (frame.pose) {
    case SoldierPose::RifleAcrossBody:
        paintRifleArms(painter, frame, false);
        break;
    case SoldierPose::PistolArmOut:
        paintPistolArm(painter, frame, false);
        break;
    case SoldierPose::BigPistolArmOut:
        paintPistolArm(painter, frame, true);
        break;
    case SoldierPose::HeavyRifleLow:
        paintRifleArms(painter, frame, true);
        break;
    }
    // Undoes the translate and any pen or brush changes, so the caller's painter comes back as it
    // was after paintShadow.
    painter.restore();
}

} // namespace dustmire::assets
