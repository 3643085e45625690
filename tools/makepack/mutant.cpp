// The mutant: a huge hunched brute with a spiny back and a jaw full of teeth, lumbering left on
// its knuckles.
#include "creature.h"

#include "assets/paint_kit.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace dustmire::pack {

namespace {

const QColor outline(40, 16, 10);
const QColor hideLight(206, 124, 92);
const QColor hide(146, 72, 50);
const QColor hideDark(70, 30, 22);

void paintLimb4(QPainter& painter, const QPointF& top, double phase, double bone, double width,
                bool front, bool far) {
    // The foot swings 10 px either way. The ground is at y 104, just above the frame's 110 px
    // bottom.
    const double reach = std::sin(phase) * 10.0;
    const double lift = std::max(0.0, std::cos(phase)) * 5.0;
    const QPointF foot(top.x() + reach, 104.0 - lift);
    // Front limbs bend toward −x and hind limbs toward +x, mirroring each other. Arms that are too
    // short for the span come out straight.
    const QPointF joint = kneeFor(top, foot, bone, !front);
    // Far limbs are darkened to 68 %.
    const QColor colour = far ? assets::shade(hide, 0.68) : hide;
    paintLimb(painter, QPolygonF({top, joint, foot}), colour, width, outline);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(assets::shade(colour, 0.8));
    // The foot pad is shifted 2 px left, the walking direction. Three pale claws poke out further
    // left, stepped 1.3 px apart down the pad.
    painter.drawEllipse(foot + QPointF(-2, 1.5), width * 0.7, width * 0.38);
    painter.setPen(QPen(QColor(235, 225, 190), 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 3; ++k) {
        const QPointF toe = foot + QPointF(-2 - width * 0.55, 0.5 + k * 1.3);
        painter.drawLine(toe, toe + QPointF(-2.5, 0.6));
    }
}

} // namespace

void paintMutant(QPainter& painter, const CreatureFrame& frame) {
    const double phase = 2.0 * M_PI * frame.stride;
    // The absolute sine bobs twice per stride. It peaks at stride 0.25 and 0.75 and is 0 at 0 and
    // 0.5.
    const double bob = std::abs(std::sin(phase)) * 2.0;

    paintGroundShadow(painter, QPointF(56, 104.6), 52, 5.0);
    // The far front limb (phase + π) moves with the near hind limb, and the far hind limb (phase)
    // moves with the near front limb. These diagonal pairs alternate.
    paintLimb4(painter, QPointF(52, 52 + bob), phase + M_PI, 28, 11, true, true);
    paintLimb4(painter, QPointF(92, 66 + bob), phase, 22, 12, false, true);

    // The hunched body, spines along its back.
    QPainterPath body;
    body.moveTo(30, 48 + bob);
    body.cubicTo(36, 24 + bob, 60, 10 + bob, 82, 20 + bob);
    body.cubicTo(104, 30 + bob, 112, 52 + bob, 106, 72 + bob);
    body.cubicTo(100, 84 + bob, 84, 84 + bob, 72, 78 + bob);
    body.cubicTo(60, 74 + bob, 44, 72 + bob, 34, 64 + bob);
    body.closeSubpath();
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(QColor(226, 214, 170));
    // The spines are drawn before the body. Their bases sit 3 px down, so the body hides the roots
    // and only the points stick out.
    const QPointF spines[] = {{48, 24}, {58, 17}, {69, 14}, {80, 16}, {90, 21}, {99, 29}};
    for (const QPointF& s : spines) {
        const QPointF base = s + QPointF(0, bob + 3);
        painter.drawPolygon(
            QPolygonF({base + QPointF(-4, 2), base + QPointF(3, -9), base + QPointF(4, 2)}));
    }
    QRadialGradient bodyShade(QPointF(60, 30 + bob), 60);
    bodyShade.setColorAt(0.0, hideLight);
    bodyShade.setColorAt(0.5, hide);
    bodyShade.setColorAt(1.0, hideDark);
    painter.setPen(QPen(outline, 1.2));
    painter.setBrush(bodyShade);
    painter.drawPath(body);

    // Warts and scars on the hide, the same on every frame.
    assets::Dice dice(303u);
    painter.save();
    // Clipping keeps warts that fall near the edge from spilling past the outline.
    painter.setClipPath(body);
    for (int k = 0; k < 26; ++k) {
        const QPointF at(dice.range(34, 106), dice.range(20, 80) + bob);
        const double r = dice.range(1.0, 2.8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(assets::shade(hide, dice.range(0.6, 0.85)));
        painter.drawEllipse(at, r, r * 0.8);
        painter.setBrush(QColor(255, 200, 170, 70));
        // The small light spot up and to the left of each wart gives it a highlight.
        painter.drawEllipse(at - QPointF(r * 0.3, r * 0.3), r * 0.4, r * 0.3);
    }
    painter.restore();

    // The near hind limb comes after the body, so it overlaps the hide, but before the head.
    paintLimb4(painter, QPointF(96, 68 + bob), phase + M_PI, 22, 13, false, false);

    // The head, slung low at the front, jaws wide open.
    QPainterPath head;
    head.moveTo(40, 46 + bob);
    head.cubicTo(34, 38 + bob, 16, 40 + bob, 8, 52 + bob);
    head.lineTo(6, 60 + bob);
    head.lineTo(28, 62 + bob);
    head.cubicTo(36, 62 + bob, 42, 56 + bob, 40, 46 + bob);
    QPainterPath jaw;
    jaw.moveTo(36, 62 + bob);
    jaw.cubicTo(30, 72 + bob, 18, 78 + bob, 8, 72 + bob);
    jaw.lineTo(12, 66 + bob);
    jaw.lineTo(28, 63 + bob);
    jaw.closeSubpath();
    painter.setPen(QPen(outline, 1.1));
    painter.setBrush(QColor(90, 14, 20));
    // The dark mouth is painted first. Head and jaw are then drawn over it, so only the gap
    // between them stays dark.
    painter.drawPolygon(
        QPolygonF({QPointF(8, 58 + bob), QPointF(34, 60 + bob), QPointF(12, 70 + bob)}));
    QRadialGradient headShade(QPointF(24, 46 + bob), 24);
    headShade.setColorAt(0.0, hideLight);
    headShade.setColorAt(1.0, hideDark);
    painter.setBrush(headShade);
    painter.drawPath(head);
    painter.drawPath(jaw);
    painter.setPen(QPen(QColor(100, 90, 70), 0.5));
    painter.setBrush(QColor(246, 238, 210));
    for (int k = 0; k < 5; ++k) {
        // Five upper teeth hang from the lip at 4.2 px spacing.
        const double x = 9 + k * 4.2;
        painter.drawPolygon(QPolygonF(
            {QPointF(x, 59.5 + bob), QPointF(x + 3, 60 + bob), QPointF(x + 1.5, 65 + bob)}));
        // The bases of the lower teeth rise 0.9 px per tooth, following the jaw's slope up toward
        // the back. Their tips point up to y 63.5.
        painter.drawPolygon(
            QPolygonF({QPointF(x + 1, 69 - k * 0.9 + bob), QPointF(x + 3.6, 67.8 - k * 0.9 + bob),
                       QPointF(x + 2, 63.5 + bob)}));
    }
    // Small burning eyes under a heavy brow.
    painter.setPen(QPen(outline, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The heavy brow line sits just above both eyes.
    painter.drawLine(QPointF(16, 46 + bob), QPointF(30, 44 + bob));
    for (const QPointF eye : {QPointF(20, 49 + bob), QPointF(27, 48 + bob)}) {
        // The glow fades to full transparency at its edge, so each eye blends into the head.
        QRadialGradient glow(eye, 3.2);
        glow.setColorAt(0.0, QColor(255, 240, 120));
        glow.setColorAt(0.5, QColor(255, 50, 20));
        glow.setColorAt(1.0, QColor(120, 10, 0, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(eye, 3.2, 2.4);
    }

    // The near front limb is painted last, so it lies over the body and head.
    paintLimb4(painter, QPointF(46, 56 + bob), phase, 28, 12, true, false);

    // Wounds go on the body and head, not on the limbs.
    paintWounds(painter, body.united(head), frame.hurt, 303u);
}

} // namespace dustmire::pack
