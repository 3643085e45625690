// The built-in pictures as a window first takes them: all eleven copied out of the program's
// resources, against decoding the same pictures from uncompressed PNGs (how the game kept them
// before), and the floor of copying their bytes once.
#include "assets/built_in.h"
#include "assets/built_in_pixels.h"
#include "bench_summary.h"

#include <QBuffer>
#include <QImageReader>
#include <QResource>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace dustmire {
namespace {

// Pointer and size of one built-in picture's resource data.
struct Resource {
    const uchar* bytes;
    qsizetype size;
};

// Walks the indices from 0 to builtInCount - 1 in BuiltIn order, under the ":/dustmire/pictures/"
// prefix. Each of the three timings therefore sees the same pictures in the same order.
std::vector<Resource> resources() {
    std::vector<Resource> all;
    for (int index = 0; index < assets::builtInCount; ++index) {
        const QResource resource(QStringLiteral(":/dustmire/pictures/") +
                                 assets::builtInResourceName(static_cast<assets::BuiltIn>(index)));
        all.push_back({resource.data(), resource.size()});
    }
    return all;
}

// The resources are found before the loop, so each iteration times only builtInFromPixels, once
// for each picture.
void timeCopiedOut(benchmark::State& state) {
    const std::vector<Resource> all = resources();
    for (auto _ : state)
        for (const Resource& resource : all)
            benchmark::DoNotOptimize(assets::builtInFromPixels(resource.bytes, resource.size));
}

// Setup stays outside the timed loop: each picture is painted and saved as a PNG at quality 100
// into memory. Only the decoding of those bytes is timed.
void timeDecodedPng(benchmark::State& state) {
    std::vector<QByteArray> pngs;
    for (int index = 0; index < assets::builtInCount; ++index) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        assets::paintBuiltIn(static_cast<assets::BuiltIn>(index)).save(&buffer, "PNG", 100);
        pngs.push_back(buffer.data());
    }
    for (auto _ : state)
        for (const QByteArray& png : pngs) {
            QBuffer buffer;
            buffer.setData(png);
            buffer.open(QIODevice::ReadOnly);
            // The format is named and detection is turned off, so no time goes on probing the
            // bytes for their format.
            QImageReader reader(&buffer, "png");
            reader.setAutoDetectImageFormat(false);
            benchmark::DoNotOptimize(reader.read());
        }
}

// The destination buffers are allocated once, each the size of its resource, so the loop times
// memcpy alone. ClobberMemory keeps the copies from being optimised away.
void timeFloor(benchmark::State& state) {
    const std::vector<Resource> all = resources();
    std::vector<std::vector<uchar>> copies;
    for (const Resource& resource : all)
        copies.emplace_back(size_t(resource.size));
    for (auto _ : state) {
        for (size_t i = 0; i < all.size(); ++i)
            std::memcpy(copies[i].data(), all[i].bytes, size_t(all[i].size));
        benchmark::ClobberMemory();
    }
}

// A median is NaN when its benchmark was filtered out or failed. Since x == x is false only for
// NaN, the line prints only when all three ran; for example, 2e6 ns shows as 2.00 ms.
void printSummary() {
    const double copied = bench::medianNanoseconds("BuiltIns/copiedOut");
    const double decoded = bench::medianNanoseconds("BuiltIns/decodedPng");
    const double floor = bench::medianNanoseconds("BuiltIns/floor");
    if (copied == copied && decoded == decoded && floor == floor)
        std::printf("\nBuilt-in pictures as a window first takes them, all eleven, medians: copied "
                    "out %.2f ms, decoded from PNGs %.2f ms, their bytes copied once %.2f ms; "
                    "copied out / decoded %.2f, copied out / the floor %.2f\n",
                    copied / 1e6, decoded / 1e6, floor / 1e6, copied / decoded, copied / floor);
}

// Runs during static initialisation, before main starts the benchmarks, and the flag exists only
// to force that. addSummary queues printSummary to run after every benchmark.
const bool registered = [] {
    benchmark::RegisterBenchmark("BuiltIns/copiedOut", timeCopiedOut)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BuiltIns/decodedPng", timeDecodedPng)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BuiltIns/floor", timeFloor)->Unit(benchmark::kMillisecond);
    return bench::addSummary(printSummary);
}();

} // namespace
} // namespace dustmire
