// Which values of an opponent's data file make the fight's 16-bit arithmetic overflow.
#include "fight/fight_overflows.h"

#include "fight/fight.h"
#include "fight/weapons.h"

#include <algorithm>

namespace dustmire {

namespace {

bool fits(long long value) {
    return value >= -32768 && value <= 32767;
}

// The most one hit can take: the strongest weapon's roll, with no armour share. The roll is
// dmgMin + Int(r x (dmgMax - dmgMin)) with r below 1, so dmgMax itself is never reached.
int strongestHit() {
    int most = 0;
    for (const Weapon& weapon : weaponCatalogue())
        most = std::max(most, weapon.dmgMin + std::max(weapon.dmgMax - weapon.dmgMin - 1, 0));
    return most;
}

constexpr int knockBackTicks = 5; // frames counted back by one knock-back

} // namespace

std::vector<FightOverflow> fightOverflows(const OpponentData& data) {
    std::vector<FightOverflow> found;
    const long long w = data.width;
    const long long h = data.height;
    const long long frames = data.frames;
    const long long health = data.health;
    const QString width = QStringLiteral("Width %1").arg(w);
    const QString height = QStringLiteral("Height %1").arg(h);

    // The patch saved under the opponent, and its right and bottom edges where it starts (a
    // first hit at once pushes it right; the walk keeps it from going lower).
    const int margin = Fight::alienPatchMargin;
    if (!fits(w + margin))
        found.push_back({1, width,
                         QStringLiteral("the frame's width plus the %1-pixel margin "
                                        "saved around it is %2")
                             .arg(margin)
                             .arg(w + margin)});
    else if (const int right = Fight::alienStartX + Fight::alienKnockBack; !fits(right + w))
        found.push_back({1, width,
                         QStringLiteral("the opponent's right edge once a first hit pushes it "
                                        "back, %1 + Width, is %2")
                             .arg(right)
                             .arg(right + w)});
    if (!fits(h + margin))
        found.push_back({2, height,
                         QStringLiteral("the frame's height plus the %1-pixel margin "
                                        "saved around it is %2")
                             .arg(margin)
                             .arg(h + margin)});
    else if (!fits(Fight::alienStartY + h))
        found.push_back({2, height,
                         QStringLiteral("the opponent's bottom edge where it starts, "
                                        "%1 + Height, is %2")
                             .arg(Fight::alienStartY)
                             .arg(Fight::alienStartY + h)});

    // The frame counter walks 0 .. Frames - 1; with no frames a knock-back counts it down
    // from Frames - 1 instead. Each frame's place in the sheet is frame x Width.
    const long long lowest = frames >= 1 ? 0 : frames - knockBackTicks;
    const long long highest = frames >= 1 ? frames - 1 : 0;
    const QString framesValue = QStringLiteral("Frames %1").arg(frames);
    if (!fits(lowest)) {
        found.push_back({4, framesValue,
                         QStringLiteral("a knock-back counts the frame down to "
                                        "%1")
                             .arg(lowest)});
    } else {
        const long long far = !fits(highest * w) ? highest * w : lowest * w;
        if (!fits(far))
            found.push_back({4, framesValue + QStringLiteral(", ") + width,
                             QStringLiteral("a frame's place in the sheet, frame x Width, "
                                            "reaches %1")
                                 .arg(far)});
    }

    // A first hit takes up to the strongest weapon's damage off the health.
    const int hit = strongestHit();
    if (!fits(health - hit))
        found.push_back({5, QStringLiteral("Health %1").arg(health),
                         QStringLiteral("a first hit of up to %1 takes the health to %2")
                             .arg(hit)
                             .arg(health - hit)});
    return found;
}

QString refusedSpeed(int16 speed) {
    return speed < 0 ? QStringLiteral("Speed %1").arg(speed) : QString();
}

} // namespace dustmire
