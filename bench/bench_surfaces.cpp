// Masked sprite drawing against its floor (memcpy of the same rows) and against QPainter.
#include "bench_summary.h"

#include "pixels/surface.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace dustmire {
namespace {

struct SpriteSize {
    int width, height;
};

// The player's frame, a typical opponent's frame and a large one.
constexpr SpriteSize spriteSizes[] = {{50, 61}, {64, 80}, {400, 300}};
// With the largest sprite, 400 x 300, this offset ends at column 437 and row 311, so every sprite
// stays inside the 640 x 480 arena.
constexpr int drawX = 37, drawY = 11; // not on a vector boundary, as figures rarely are

// A linear congruential step on the caller's state; dropping the low 8 bits keeps the higher bits,
// which repeat less often.
quint32 noise(quint32& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// An arena large enough for every sprite, of a mottled brown.
Surface arena() {
    Surface surface(640, 480);
    // A fixed seed gives every run, and every benchmark, the same arena.
    quint32 state = 7;
    for (int y = 0; y < surface.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(surface.image().scanLine(y));
        // Each added channel is at most 0x0f, so 0x60, 0x40 and 0x20 never carry into the next
        // channel, and alpha stays 0xff.
        for (int x = 0; x < surface.width(); ++x)
            line[x] = 0xff604020u + (noise(state) & 0x0f0f0f);
    }
    return surface;
}

// A figure-like sprite: a filled ellipse covering half the rectangle, black around it.
Surface sprite(SpriteSize size) {
    Surface surface(size.width, size.height, 0xff000000);
    // For 64 x 80 this gives a = 25.5 and b = 31.9.
    const double a = size.width / 2.0 * 0.798, b = size.height / 2.0 * 0.798; // pi*a*b = w*h/2
    quint32 state = 11;
    for (int y = 0; y < size.height; ++y) {
        auto* line = reinterpret_cast<quint32*>(surface.image().scanLine(y));
        for (int x = 0; x < size.width; ++x) {
            // Sampling at pixel centres (+0.5) and dividing by the semi-axes makes the ellipse
            // test u² + v² ≤ 1.
            const double u = (x + 0.5 - size.width / 2.0) / a,
                         v = (y + 0.5 - size.height / 2.0) / b;
            // Inside pixels are 0x204010 plus at most 0x3f per channel without carry, so their
            // colour is never zero and only the surrounding background is pure black.
            if (u * u + v * v <= 1.0)
                line[x] = 0xff204010u + (noise(state) & 0x3f3f3f);
        }
    }
    return surface;
}

// The same sprite as a Qt programmer would prepare it for QPainter: black made transparent.
QImage premultipliedSprite(const Surface& sprite) {
    // The sprite's pixels all have alpha 0xff, so premultiplying leaves them unchanged and only
    // the black-to-zero pass below makes them transparent.
    QImage image = sprite.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xffffff) == 0)
                line[x] = 0;
    }
    return image;
}

// Gives names such as "Surfaces/drawMasked/64x80"; registration and the summary's lookups must
// build the same string.
std::string name(const char* what, SpriteSize size) {
    return std::string("Surfaces/") + what + "/" + std::to_string(size.width) + "x" +
           std::to_string(size.height);
}

void timeDrawMasked(benchmark::State& state, SpriteSize size) {
    Surface dst = arena();
    const Surface src = sprite(size);
    for (auto _ : state) {
        // The destination is never reset, so each iteration draws over the previous one's result
        // at the same place.
        drawMasked(dst, drawX, drawY, size.width, size.height, src, 0, 0);
        benchmark::ClobberMemory();
    }
    // One item per sprite pixel: 5120 per iteration for 64 x 80.
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void timeMemcpy(benchmark::State& state, SpriteSize size) {
    Surface dst = arena();
    const Surface src = sprite(size);
    QImage& to = dst.image();
    const QImage& from = src.image();
    for (auto _ : state) {
        for (int y = 0; y < size.height; ++y)
            std::memcpy(to.scanLine(drawY + y) + drawX * 4, from.constScanLine(y),
                        size_t(size.width) * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void timeQPainter(benchmark::State& state, SpriteSize size) {
    Surface dst = arena();
    const QImage src = premultipliedSprite(sprite(size));
    QPainter painter(&dst.image()); // opened once: only the drawing is timed
    for (auto _ : state) {
        painter.drawImage(drawX, drawY, src);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void printSummary() {
    std::printf("\nMasked drawing, median CPU ns per draw (goal: drawMasked within 1.5 x memcpy "
                "and at most 0.5 x QPainter)\n");
    std::printf("%-9s %11s %11s %11s %9s %10s  %s\n", "size", "drawMasked", "memcpy", "QPainter",
                "/memcpy", "/QPainter", "goal");
    for (const SpriteSize size : spriteSizes) {
        const double masked = bench::medianNanoseconds(name("drawMasked", size));
        const double floor = bench::medianNanoseconds(name("memcpy", size));
        const double qt = bench::medianNanoseconds(name("QPainter", size));
        // A value differs from itself only when it is NaN, which medianNanoseconds returns for a
        // benchmark that did not run.
        if (masked != masked || floor != floor || qt != qt)
            continue; // filtered out of this run
        // For example, 300 ns against 250 ns for memcpy and 800 ns for QPainter gives 1.20 and
        // 0.38, which meets the goal.
        const double toFloor = masked / floor, toQt = masked / qt;
        std::printf("%-9s %11.1f %11.1f %11.1f %9.2f %10.2f  %s\n",
                    (std::to_string(size.width) + "x" + std::to_string(size.height)).c_str(),
                    masked, floor, qt, toFloor, toQt,
                    toFloor <= 1.5 && toQt <= 0.5 ? "met" : "missed");
    }
}

// Runs during static initialisation, so all nine benchmarks (three sizes × three ways) and the
// summary are registered before main starts.
const bool registered = [] {
    for (const SpriteSize size : spriteSizes) {
        benchmark::RegisterBenchmark(name("drawMasked", size).c_str(), timeDrawMasked, size);
        benchmark::RegisterBenchmark(name("memcpy", size).c_str(), timeMemcpy, size);
        benchmark::RegisterBenchmark(name("QPainter", size).c_str(), timeQPainter, size);
    }
    return bench::addSummary(printSummary);
}();

} // namespace
} // namespace dustmire
