// The damage roll of a hit, in the single precision the game keeps its damage in.
#include "fight/damage.h"

#include <cmath>

namespace dustmire {

namespace {

// Int(r * n): the product of a single and a whole number, floored without rounding it to single
// first. A double holds every such product exactly.
double floorProduct(float r, int16 n) {
    return std::floor(static_cast<double>(r) * n);
}

} // namespace

int16 rollDamage(Random& random, const DamageRange& range) {
    const float r1 = random.next();
    const float r2 = random.next();
    const float r3 = random.next();

    const int16 spread = sub16(range.dmgMax, range.dmgMin);
    const int16 flatLimit = add16(range.armorThreshold, 1);
    const int16 percentLimit = add16(range.armorResist, 1);

    // Each step is stored in a float, so it is rounded to single precision as the game does.
    const float rolled = static_cast<float>(floorProduct(r2, spread) + range.dmgMin);
    const float flat = static_cast<float>(floorProduct(r1, flatLimit));
    const float v = rolled - flat;
    const float k = static_cast<float>(floorProduct(r3, percentLimit));
    const float share = v / 100.0f;
    const float taken = k * share;
    float d = v - taken;
    if (d < 0.0f)
        d = 0.0f;
    return toInt16(static_cast<long long>(std::floor(d)));
}

} // namespace dustmire
