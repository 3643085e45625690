// The game's one random generator: uniform single-precision values in [0, 1).
#pragma once

#include <cstdint>

namespace dustmire {

class Random {
public:
    virtual ~Random() = default;
    // Seeds from the time of day (seconds since midnight), as the fight does when it loads.
    virtual void randomize() = 0;
    // The next uniform value in [0, 1).
    virtual float next() = 0;
};

// The generator the game plays with.
class SeededRandom final : public Random {
public:
    explicit SeededRandom(std::uint32_t seed = 0x50000);
    void randomize() override;
    void seed(std::uint32_t value);
    float next() override;

private:
    std::uint32_t step();

    std::uint64_t m_state = 0;
};

} // namespace dustmire
