// The uniform generator: range, spread, repeatability and the time-of-day seed.
#include "runtime/random.h"

#include <QTime>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace dustmire {
namespace {

// Collects the next count values in draw order, so two vectors compare equal only when both
// sequences match value for value.
std::vector<float> draws(SeededRandom& random, int count) {
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(random.next());
    return values;
}

TEST(SeededRandom, GivesValuesFromZeroUpToButExcludingOne) {
    SeededRandom random(12345);
    float lowest = 1.0F;
    float highest = 0.0F;
    for (int i = 0; i < 1'000'000; ++i) {
        const float value = random.next();
        ASSERT_GE(value, 0.0F);
        ASSERT_LT(value, 1.0F);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // Over a million draws both ends of the range must be approached within 1e-4, so a generator
    // that stays away from 0 or from 1 fails.
    EXPECT_LT(lowest, 1e-4F);
    EXPECT_GT(highest, 1.0F - 1e-4F);
}

TEST(SeededRandom, SpreadsValuesEvenlyOverTenBands) {
    SeededRandom random(7);
    constexpr int count = 100'000;
    std::array<int, 10> bands{};
    for (int i = 0; i < count; ++i)
        ++bands[static_cast<std::size_t>(random.next() * 10.0F)];
    // Chi-square with 9 degrees of freedom; 27.9 is its 0.1 % critical value.
    double chiSquare = 0;
    for (int band : bands) {
        const double expected = count / 10.0;
        chiSquare += (band - expected) * (band - expected) / expected;
    }
    EXPECT_LT(chiSquare, 27.9);
}

// Reseeding with seed() must restart the same sequence that a freshly constructed generator gives,
// and a neighbouring seed must give a different sequence.
TEST(SeededRandom, RepeatsTheSequenceOfTheSameSeed) {
    SeededRandom first(99);
    SeededRandom second(1);
    second.seed(99);
    EXPECT_EQ(draws(first, 50), draws(second, 50));
    SeededRandom other(100);
    first.seed(99);
    EXPECT_NE(draws(first, 50), draws(other, 50));
}

TEST(SeededRandom, RandomizeSeedsFromTheSecondsSinceMidnight) {
    // The second can tick over between the reading taken before randomize and the one taken after,
    // so the draws must match a generator seeded from either reading.
    const int before = QTime::currentTime().msecsSinceStartOfDay() / 1000;
    SeededRandom random;
    random.randomize();
    const std::vector<float> drawn = draws(random, 10);
    const int after = QTime::currentTime().msecsSinceStartOfDay() / 1000;
    bool matched = false;
    for (int seconds : {before, after}) {
        SeededRandom expected(static_cast<std::uint32_t>(seconds));
        matched = matched || draws(expected, 10) == drawn;
    }
    EXPECT_TRUE(matched);
}

} // namespace
} // namespace dustmire
