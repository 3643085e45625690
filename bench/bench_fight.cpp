// The time of one step of the opponent's walk with a 64 x 80 opponent.
#include "fight/fight.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace dustmire {
namespace {

// A repeatable generator: randomize does nothing, and next steps a linear congruential state and
// scales its top 24 bits into [0, 1). For example, from state 1 the next state is 1664525 +
// 1013904223 = 1015568748.
class SteadyRandom final : public Random {
public:
    void randomize() override {}
    float next() override {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<float>(m_state >> 8) / 16777216.0f;
    }

private:
    std::uint32_t m_state = 1;
};

class SilentSound final : public Sound {
public:
    void play(const QString&) override {}
};

class NoMessages final : public Messages {
public:
    void showMessage() override {}
};

// Builds a sheet of columns x rows cells of width x height. A pixel is black where (x + y) % 3 is
// 0 and coloured from its position elsewhere.
QImage sheetOf(int width, int height, int columns, int rows) {
    QImage sheet(width * columns, height * rows, QImage::Format_RGB32);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            sheet.setPixel(x, y, (x + y) % 3 == 0 ? qRgb(0, 0, 0) : qRgb(x % 256, y % 256, 90));
    return sheet;
}

void BM_OpponentWalkTick(benchmark::State& state) {
    GameState game;
    SteadyRandom random;
    SilentSound sound;
    NoMessages messages;
    QImage arena(640, 284, QImage::Format_RGB32);
    arena.fill(qRgb(120, 90, 60));
    // The player's sheet is 5 x 4 cells of 50 x 61.
    Fight fight(game, random, sound, messages, FightPictures{arena, sheetOf(50, 61, 5, 4)});

    OpponentData opponent;
    opponent.width = 64;
    opponent.height = 80;
    opponent.speed = 60;
    opponent.frames = 4;
    opponent.health = 150;
    // The opponent's sheet is 4 columns by 13 rows of 64 x 80 cells. The gun is chosen and the
    // fight started before the 20 warm-up ticks.
    fight.setUp(opponent, Surface(sheetOf(64, 80, 4, 13)));
    fight.imgGun_Click(0);
    fight.lblStart_Click();
    for (int i = 0; i < 20; ++i) // on the arena
        fight.tmrAlien_Timer();

    for (auto _ : state) {
        fight.tmrAlien_Timer();
        // Once the opponent has walked below x 150, the fight restarts and walks 20 ticks with the
        // timer paused. Every timed tick therefore falls on the same stretch of the walk.
        if (fight.state().alienX < 150) {
            state.PauseTiming();
            fight.lblStart_Click();
            for (int i = 0; i < 20; ++i)
                fight.tmrAlien_Timer();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_OpponentWalkTick);

} // namespace
} // namespace dustmire
