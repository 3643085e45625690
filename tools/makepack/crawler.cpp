// The crawler: a small six-legged purple beast with a toothy mouth, scuttling left.
#include "creature.h"

#include "assets/paint_kit.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace dustmire::pack {

namespace {

const QColor outline(34, 14, 40);
const QColor shellLight(196, 126, 214);
const QColor shell(128, 62, 150);
const QColor shellDark(58, 24, 72);
const QColor legColour(120, 64, 96);

// Spider-like legs in two sets of three that step in turn, knees raised above the hips; far
// legs are darker and drawn first.
void paintLegs(QPainter& painter, double stride, double bob, bool far) {
    // Legs are listed front (left) to back: the hip x values run 22, 30, 38, and splay −1, 0.15, 1
    // pushes the front leg's knee and foot forward (left) and the back leg's backward.
    const double hips[] = {22.0, 30.0, 38.0};
    const double splay[] = {-1.0, 0.15, 1.0};
    for (int i = 0; i < 3; ++i) {
        // The legs form two sets of three that step in turn. On the near side, legs 0 and 2 take
        // phase 0 and leg 1 takes π; on the far side it is the reverse, so the near front and back
        // legs step with the far middle one.
        const double phase = 2.0 * M_PI * stride + (i % 2 == (far ? 1 : 0) ? 0.0 : M_PI);
        // Far hips sit 2 px right and 2 px higher, so the far row reads as further back.
        const QPointF hip(hips[i] + (far ? 2.0 : 0.0), 27.0 + bob - (far ? 2.0 : 0.0));
        const double reach = std::sin(phase) * 4.5;
        // Lift is non-zero only while cos(phase) > 0, half of each cycle. For the other half the
        // foot stays on the ground line. At stride 0 the near front leg has phase 0: reach 0 and
        // lift 3.
        const double lift = std::max(0.0, std::cos(phase)) * 3.0;
        // The knee rises 6 px above the hip, plus half the lift. It gets only half the reach, so
        // the foot swings further than the knee.
        const QPointF knee = hip + QPointF(splay[i] * 7.0 + reach * 0.5, -6.0 - lift * 0.5);
        // Feet rest at y 41.5, near the bottom of the 44 px frame. Far feet sit 1 px higher.
        const QPointF foot(hips[i] + splay[i] * 11.0 + reach, 41.5 - lift - (far ? 1.0 : 0.0));
        const QColor colour = far ? assets::shade(legColour, 0.7) : legColour;
        paintLimb(painter, QPolygonF({hip, knee, foot}), colour, 2.0, outline);
        painter.setPen(QPen(outline, 0.8));
        painter.setBrush(assets::shade(colour, 1.35));
        painter.drawEllipse(knee, 1.6, 1.6);
    }
}

} // namespace

void paintCrawler(QPainter& painter, const CreatureFrame& frame) {
    // sin(4π·stride) makes two bobs per stride, one for each step of a leg set, each 0.8 px either
    // way.
    const double bob = std::sin(4.0 * M_PI * frame.stride) * 0.8;
    paintGroundShadow(painter, QPointF(24, 40.6), 22, 3.2);
    // The far legs are painted before the shell so the body covers their hips.
    paintLegs(painter, frame.stride, bob, true);

    // Tail spike.
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(shellDark);
    painter.drawPolygon(
        QPolygonF({QPointF(44, 16 + bob), QPointF(55, 13 + bob), QPointF(46, 24 + bob)}));

    // Shell, split into plates, with a sheen.
    QPainterPath body;
    // The shell spans x 15..47 and y 9.5..30.5 before bob.
    body.addEllipse(QPointF(31, 20 + bob), 16, 10.5);
    QRadialGradient shellShade(QPointF(26, 14 + bob), 20);
    shellShade.setColorAt(0.0, shellLight);
    shellShade.setColorAt(0.5, shell);
    shellShade.setColorAt(1.0, shellDark);
    painter.setPen(QPen(outline, 1.1));
    painter.setBrush(shellShade);
    painter.drawPath(body);
    painter.setPen(QPen(shellDark, 0.9));
    painter.setBrush(Qt::NoBrush);
    for (double x : {26.0, 33.0, 40.0})
        painter.drawArc(QRectF(x - 6, 10 + bob, 12, 21), 60 * 16, -120 * 16);
    painter.setPen(Qt::NoPen);
    // The sheen is a white-pink ellipse at alpha 90, so the gradient shows through it.
    painter.setBrush(QColor(255, 230, 255, 90));
    painter.drawEllipse(QPointF(28, 14 + bob), 7, 2.5);

    // The near legs come after the shell, so they lie over it.
    paintLegs(painter, frame.stride, bob, false);

    // Head with a gaping, toothy mouth and two yellow eyes.
    QPainterPath head;
    head.addEllipse(QPointF(13, 24 + bob), 9.5, 8);
    QRadialGradient headShade(QPointF(11, 20 + bob), 12);
    headShade.setColorAt(0.0, shellLight);
    headShade.setColorAt(1.0, shellDark);
    painter.setPen(QPen(outline, 1.1));
    painter.setBrush(headShade);
    painter.drawPath(head);
    // The mouth triangle starts at x 3.5, the head's left edge, so the jaws open at the front of
    // the face.
    const QPolygonF mouth({QPointF(3.5, 24 + bob), QPointF(14, 26 + bob), QPointF(5, 31 + bob)});
    painter.setBrush(QColor(110, 14, 30));
    painter.drawPolygon(mouth);
    painter.setPen(QPen(QColor(90, 80, 60), 0.4));
    painter.setBrush(QColor(250, 244, 220));
    for (int k = 0; k < 3; ++k) {
        // Upper teeth hang from the mouth's top edge, which drops 0.4 px per tooth. Their tips all
        // end at y 27.2.
        const double x = 5.5 + k * 2.7;
        painter.drawPolygon(
            QPolygonF({QPointF(x, 24.4 + bob + k * 0.4), QPointF(x + 1.8, 24.8 + bob + k * 0.4),
                       QPointF(x + 1.0, 27.2 + bob)}));
        // The bases of the lower teeth follow the mouth's sloping lower edge, rising 1.2 px per
        // tooth. Their tips rise 0.6 px per tooth.
        painter.drawPolygon(QPolygonF({QPointF(x + 0.2, 30.2 + bob - k * 1.2),
                                       QPointF(x + 1.8, 29.6 + bob - k * 1.2),
                                       QPointF(x + 0.9, 27.8 + bob - k * 0.6)}));
    }
    for (const QPointF eye : {QPointF(10.5, 19.5 + bob), QPointF(15.5, 18.5 + bob)}) {
        painter.setPen(QPen(outline, 0.7));
        painter.setBrush(QColor(255, 226, 50));
        painter.drawEllipse(eye, 2.2, 2.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 10, 10));
        // Each pupil is a tall slit shifted 0.5 px left, toward the way the crawler walks.
        painter.drawEllipse(eye + QPointF(-0.5, 0), 0.6, 1.5);
    }

    // Wounds may land on the shell or the head, but not on the legs. The fixed seed 101 keeps them
    // in the same places on every frame.
    QPainterPath hurtArea = body.united(head);
    paintWounds(painter, hurtArea, frame.hurt, 101u);
}

} // namespace dustmire::pack
