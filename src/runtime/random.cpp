// The game's one random generator: a PCG32 generator giving uniform floats in [0, 1).
#include "runtime/random.h"

#include <QTime>

namespace dustmire {

namespace {
constexpr std::uint64_t multiplier = 6364136223846793005ULL;
constexpr std::uint64_t increment = 1442695040888963407ULL;
} // namespace

SeededRandom::SeededRandom(std::uint32_t seed) {
    this->seed(seed);
}

void SeededRandom::seed(std::uint32_t value) {
    m_state = 0;
    step();
    m_state += value;
    step();
}

void SeededRandom::randomize() {
    seed(static_cast<std::uint32_t>(QTime::currentTime().msecsSinceStartOfDay() / 1000));
}

std::uint32_t SeededRandom::step() {
    const std::uint64_t old = m_state;
    m_state = old * multiplier + increment;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rotation = static_cast<std::uint32_t>(old >> 59U);
    return (xorShifted >> rotation) | (xorShifted << ((32U - rotation) & 31U));
}

float SeededRandom::next() {
    // The top 24 bits fill a float's mantissa exactly, so the value is never 1.
    return static_cast<float>(step() >> 8U) * (1.0F / 16777216.0F);
}

} // namespace dustmire
