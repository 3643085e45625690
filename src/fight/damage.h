// The damage of one hit: the weapon's roll less a flat and a percentage share of armour.
#pragma once

#include "runtime/int16.h"
#include "runtime/random.h"

namespace dustmire {

struct DamageRange {
    int16 dmgMin;
    int16 dmgMax;
    int16 armorThreshold;
    int16 armorResist;
};

// Draws three numbers R1, R2, R3 in that order and returns the whole, non-negative damage:
//   V = (Int(R2 * (dmgMax - dmgMin)) + dmgMin) - Int(R1 * (armorThreshold + 1))
//   K = Int(R3 * (armorResist + 1))
//   D = V - K * (V / 100), each step in single precision; below 0 counts as 0; then Int(D).
// The sums are checked 16-bit sums; the products are floored exactly, before any rounding.
int16 rollDamage(Random& random, const DamageRange& range);

} // namespace dustmire
