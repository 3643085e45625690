// The built-in pictures painted for a screen's scale, against painting them at 1, and one tick's
// arena worked out at a scale, against copying the same pixels.
#include "assets/assets.h"
#include "assets/built_in.h"
#include "bench_summary.h"
#include "platform/arena_at_scale.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace dustmire {
namespace {

// The screen scales measured. At 1.0 only painting is timed, as the floor; it gets no tick
// benchmarks.
const double ratios[] = {1.0, 1.25, 1.5, 2.0, 3.0};

// Names carry the ratio in hundredths, so 1.25 gives "PicturesAtScale/paint/125". lround keeps a
// product that is not exact from truncating to one less.
std::string paintName(double ratio) {
    return "PicturesAtScale/paint/" + std::to_string(int(std::lround(ratio * 100)));
}
std::string tickName(const char* what, double ratio) {
    return std::string("PicturesAtScale/tick/") + what + "/" +
           std::to_string(int(std::lround(ratio * 100)));
}

// Each iteration paints all builtInCount pictures at the ratio.
void timePainting(benchmark::State& state, double ratio) {
    for (auto _ : state)
        for (int index = 0; index < assets::builtInCount; ++index)
            benchmark::DoNotOptimize(
                assets::paintBuiltIn(static_cast<assets::BuiltIn>(index), ratio));
}

// One tick of an opponent of 64 x 80 walking: the patch put back (89 x 105) and the frame drawn
// over it, repainted as one rectangle; the opponent covers a quarter of it.
struct Tick {
    // plain is the untouched background in RGB32, and arena starts as a copy of it. sharp is the
    // background painted at the ratio, and display is a target of sharp's size.
    QImage plain = assets::arenaBackground().convertToFormat(QImage::Format_RGB32);
    QImage arena = plain;
    QImage sharp;
    QImage display;
    // In game pixels the area covers x 300 to 388 and y 100 to 204.
    QRect area{300, 100, 89, 105};
    explicit Tick(double ratio) {
        // Fills x 310 to 359 and y 112 to 179, 50 x 68 pixels, with red, so that part of the area
        // differs from the plain background.
        for (int y = 112; y < 180; ++y)
            for (int x = 310; x < 360; ++x)
                arena.setPixel(x, y, qRgb(200, 40, 40));
        sharp = assets::arenaBackground(ratio);
        display = QImage(sharp.size(), QImage::Format_RGB32);
    }
};

// Each iteration recomposes the same rectangle into display. ClobberMemory keeps its writes from
// being optimised away.
void timeCompose(benchmark::State& state, double ratio) {
    Tick tick(ratio);
    for (auto _ : state) {
        composeArenaAtScale(tick.display, tick.area, ratio, tick.arena, tick.plain, tick.sharp,
                            nullptr);
        benchmark::ClobberMemory();
    }
}

// The floor: copying the screen's pixels of the same rectangle, row by row.
void timeCopy(benchmark::State& state, double ratio) {
    Tick tick(ratio);
    // The rectangle is widened to whole screen pixels: left and top are floored, and the edges one
    // past right and bottom are ceiled. At 1.5, left is 450, the right edge 389 * 1.5 = 583.5
    // becomes 584 and the width 134; top is 150 and bottom 307.5 becomes 308.
    const int left = int(std::floor(tick.area.left() * ratio));
    const int width = int(std::ceil((tick.area.right() + 1) * ratio)) - left;
    const int top = int(std::floor(tick.area.top() * ratio));
    const int bottom = int(std::ceil((tick.area.bottom() + 1) * ratio));
    for (auto _ : state) {
        for (int y = top; y < bottom; ++y)
            std::memcpy(tick.display.scanLine(y) + left * 4, tick.sharp.constScanLine(y) + left * 4,
                        std::size_t(width) * 4);
        benchmark::ClobberMemory();
    }
}

// Paint times are shown against painting at 1, and tick times against the copy. A NaN
// self-comparison skips any pair that did not run.
void printSummary() {
    std::printf("\nBuilt-in pictures painted for a screen scale, all eleven, median ms (floor: "
                "painting them at 1)\n");
    const double one = bench::medianNanoseconds(paintName(1.0));
    for (const double ratio : ratios) {
        const double ns = bench::medianNanoseconds(paintName(ratio));
        if (ns == ns && one == one)
            std::printf("  at %.2f: %7.1f ms, %5.2f x the floor\n", ratio, ns / 1e6, ns / one);
    }
    std::printf("\nOne tick's arena at a scale (89 x 105 game pixels), median us (floor: copying "
                "the same pixels)\n");
    for (const double ratio : ratios) {
        // No tick benchmarks are registered at 1.0, so its line is skipped.
        if (ratio == 1.0)
            continue;
        const double compose = bench::medianNanoseconds(tickName("compose", ratio));
        const double copy = bench::medianNanoseconds(tickName("copy", ratio));
        if (compose == compose && copy == copy)
            std::printf("  at %.2f: %7.1f us, copy %6.1f us, %5.2f x the floor\n", ratio,
                        compose / 1e3, copy / 1e3, compose / copy);
    }
}

// Every ratio registers a paint benchmark; only ratios other than 1.0 also register compose and
// copy.
const bool registered = [] {
    for (const double ratio : ratios) {
        benchmark::RegisterBenchmark(paintName(ratio).c_str(), timePainting, ratio)
            ->Unit(benchmark::kMillisecond);
        if (ratio != 1.0) {
            benchmark::RegisterBenchmark(tickName("compose", ratio).c_str(), timeCompose, ratio);
            benchmark::RegisterBenchmark(tickName("copy", ratio).c_str(), timeCopy, ratio);
        }
    }
    return bench::addSummary(printSummary);
}();

} // namespace
} // namespace dustmire
