// What every opponent of the pack shares: a walk cycle, wounds, and the sprite sheet they make.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSize>

#include <cstdint>
#include <functional>

namespace dustmire::pack {

// One frame of a creature: where it is in its walk (0..1, one full stride) and how badly it is
// hurt (0 unhurt .. 1 torn to pieces).
struct CreatureFrame {
    double stride;
    double hurt;
};

using CreaturePainter = std::function<void(QPainter&, const CreatureFrame&)>;

// The sheet: `frames` columns of the walk, `stages` rows of wounds, each frame painted on its
// own transparent layer and put on black, the game's transparent colour.
QImage creatureSheet(QSize frame, int frames, int stages, const CreaturePainter& paint);

// Wounds on a body: splashes of blood inside the outline, with drips running down. The same
// seed puts the same wounds in the same places; more hurt adds more of them, keeping the
// earlier ones, and stains the whole body redder.
void paintWounds(QPainter& painter, const QPainterPath& body, double hurt, std::uint32_t seed);

// The creature's shadow on the ground below its feet: dark, but never the transparent black.
void paintGroundShadow(QPainter& painter, const QPointF& centre, double rx, double ry);

// A limb as a thick outlined line through its joints.
void paintLimb(QPainter& painter, const QPolygonF& joints, const QColor& colour, double width,
               const QColor& outline);

// Where a knee goes for a limb of two equal bones from hip to foot; `bendRight` picks the side.
QPointF kneeFor(const QPointF& hip, const QPointF& foot, double bone, bool bendRight);

// Rows of wounds a sheet needs so that every stage down to 0 health has its row, and a few more
// for the blows that go past 0.
int woundStages(int health);

// The pack's three opponents, each walking left.
void paintCrawler(QPainter& painter, const CreatureFrame& frame); // 56 x 44, small and quick
void paintAlien(QPainter& painter, const CreatureFrame& frame);   // 64 x 84, on two legs
void paintMutant(QPainter& painter, const CreatureFrame& frame);  // 120 x 110, huge and slow

} // namespace dustmire::pack
