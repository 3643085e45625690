// What every opponent of the pack shares: wounds, limbs and the sprite sheet.
#include "creature.h"

#include "assets/paint_kit.h"
#include "runtime/game_rules.h"

#include <QRadialGradient>

#include <cmath>

namespace dustmire::pack {

using assets::Dice;

QImage creatureSheet(QSize frame, int frames, int stages, const CreaturePainter& paint) {
    QImage sheet(frame.width() * frames, frame.height() * stages, QImage::Format_RGB32);
    // The sheet has no alpha channel, and its background is black.
    sheet.fill(Qt::black);
    QPainter out(&sheet);
    for (int stage = 0; stage < stages; ++stage)
        for (int column = 0; column < frames; ++column) {
            // Each frame is painted alone on a transparent layer. assets::spriteOnBlack turns that
            // layer into what is drawn onto the sheet.
            QImage layer(frame, QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            {
                // The painter lives in its own scope, so it has finished with the layer before the
                // layer is read below.
                QPainter painter(&layer);
                painter.setRenderHint(QPainter::Antialiasing);
                // Row 0 is unhurt and the last row has hurt 1.0. With 10 stages, row 3 gets 3/9 ≈
                // 0.33. A single stage gets 0 rather than dividing by zero.
                const double hurt = stages > 1 ? double(stage) / (stages - 1) : 0.0;
                // The stride is column/frames, so with 6 frames it runs 0, 1/6, … 5/6 and never
                // repeats the 0 frame.
                paint(painter, {double(column) / frames, hurt});
            }
            out.drawImage(column * frame.width(), stage * frame.height(),
                          assets::spriteOnBlack(layer));
        }
    return sheet;
}

void paintWounds(QPainter& painter, const QPainterPath& body, double hurt, std::uint32_t seed) {
    if (hurt <= 0.0)
        return;
    const QRectF box = body.boundingRect();
    constexpr int maxWounds = 16;
    // A freshly seeded Dice gives the same sequence on every call. All 16 wounds are drawn from it
    // whatever the hurt, so a wound's place never depends on how hurt the creature is.
    Dice dice(seed);
    struct Wound {
        QPointF at;
        double size;
        double drip;
    };
    Wound wounds[maxWounds];
    for (Wound& w : wounds) {
        QPointF at;
        // Up to 30 random points in the bounding box are tried for one inside the path. If all 30
        // miss, the last one is kept.
        for (int tries = 0; tries < 30; ++tries) {
            at = QPointF(dice.range(box.left(), box.right()), dice.range(box.top(), box.bottom()));
            if (body.contains(at))
                break;
        }
        // The size and drip are drawn after the point. Changing this order would move every later
        // wound.
        w = {at, dice.range(0.6, 1.4), dice.range(0.0, 1.0)};
    }

    painter.save();
    painter.setClipPath(body);
    painter.setPen(Qt::NoPen);
    // The tint's alpha grows with hurt. At hurt 0.5 it is 55 of 255.
    painter.setBrush(QColor(150, 10, 10, int(110 * hurt)));
    painter.drawRect(box);
    painter.restore();

    // Wound size follows the body: an eighth of its shorter side, but never under 2.6.
    const double scale = std::max(2.6, std::min(box.width(), box.height()) / 8.0);
    // Any hurt above 0 shows at least one wound. Hurt 0.1 gives ceil(1.6) = 2; hurt 1 shows all
    // 16.
    const int shown = int(std::ceil(hurt * maxWounds));
    for (int i = 0; i < shown; ++i) {
        const Wound& w = wounds[i];
        // The radius grows with hurt, from 0.7× to 1.3× the base size.
        const double r = scale * w.size * (0.7 + 0.6 * hurt);
        // Drips first, running down from the wound.
        if (w.drip > 0.4) {
            painter.setPen(
                QPen(QColor(120, 6, 6), std::max(1.0, r * 0.35), Qt::SolidLine, Qt::RoundCap));
            // A drip runs straight down. At drip 1 and hurt 1 it is 3.5 r long.
            painter.drawLine(w.at, w.at + QPointF(0, r * (1.0 + 2.5 * w.drip * hurt)));
        }
        QRadialGradient blood(w.at, r);
        blood.setColorAt(0.0, QColor(70, 0, 4));
        blood.setColorAt(0.45, QColor(170, 12, 12));
        blood.setColorAt(1.0, QColor(120, 8, 8, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(blood);
        painter.drawEllipse(w.at, r * 1.3, r);
        painter.setBrush(QColor(60, 0, 3));
        painter.drawEllipse(w.at, r * 0.35, r * 0.25);
    }
}

void paintGroundShadow(QPainter& painter, const QPointF& centre, double rx, double ry) {
    QRadialGradient shade(centre, rx);
    shade.setColorAt(0.0, QColor(24, 18, 13));
    shade.setColorAt(1.0, QColor(44, 33, 24));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawEllipse(centre, rx, ry);
}

void paintLimb(QPainter& painter, const QPolygonF& joints, const QColor& colour, double width,
               const QColor& outline) {
    painter.setBrush(Qt::NoBrush);
    // The outline is drawn 1.6 px wider first, and the colour goes on top. This leaves a 0.8 px
    // rim on each side.
    painter.setPen(QPen(outline, width + 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(joints);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(joints);
}

QPointF kneeFor(const QPointF& hip, const QPointF& foot, double bone, bool bendRight) {
    const QPointF mid = (hip + foot) / 2.0;
    const QPointF d = foot - hip;
    // The length is clamped so that equal hip and foot never divide by zero.
    const double length = std::max(0.001, std::hypot(d.x(), d.y()));
    const double half = length / 2.0;
    // This is Pythagoras on half the span. Hip (0,0), foot (0,24) and bone 15 give half 12 and
    // rise 9. When half ≥ bone the limb is straight and the knee sits at the midpoint.
    const double rise = half < bone ? std::sqrt(bone * bone - half * half) : 0.0;
    QPointF normal(-d.y() / length, d.x() / length);
    // The normal is flipped until its x sign matches bendRight, so true puts the knee on the +x
    // side.
    if ((normal.x() > 0) != bendRight)
        normal = -normal;
    return mid + normal * rise;
}

int woundStages(int health) {
    // health / healthPerWound + 1 rows cover every health level down to 0. Four more rows are
    // added for blows past 0.
    return health / healthPerWound + 1 + 4;
}

} // namespace dustmire::pack
