// Painting every built-in picture, as the game does once at start.
#include "assets/assets.h"

#include <benchmark/benchmark.h>

namespace {

// Times one full pass over the built-in pictures: the background, the player's sheet, the weapon
// pictures at indices 0 to 5, the panel, the cross and the icon. DoNotOptimize keeps each returned
// picture from being dropped as unused.
void PaintAllBuiltInPictures(benchmark::State& state) {
    using namespace dustmire::assets;
    for (auto _ : state) {
        benchmark::DoNotOptimize(arenaBackground());
        benchmark::DoNotOptimize(playerSheet());
        for (int i = 0; i < 6; ++i)
            benchmark::DoNotOptimize(weaponPicture(i));
        benchmark::DoNotOptimize(screenPanel());
        benchmark::DoNotOptimize(closeCross());
        benchmark::DoNotOptimize(gameIcon());
    }
}
BENCHMARK(PaintAllBuiltInPictures)->Unit(benchmark::kMillisecond);

// Times the arena background alone, so its share of the full pass above can be read off.
void PaintArenaBackground(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(dustmire::assets::arenaBackground());
}
BENCHMARK(PaintArenaBackground)->Unit(benchmark::kMillisecond);

} // namespace
