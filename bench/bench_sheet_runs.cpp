// Finding a sheet's sprite runs, as the reading thread does after loading an opponent's sheet:
// the bundled mutant's 480 x 3300 PNG (cells 120 x 110, 4 frames) loaded through loadPicture.
// Each iteration times the runs and, just before, the floor: a plain copy of the sheet's pixels,
// which the runs cannot beat (they read every pixel and write the opaque ones). The two alternate
// in the same run and the summary gives their medians, their ratio and the load.
#include "bench_summary.h"

#include "packfiles/pictures.h"
#include "pixels/sprite_runs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace dustmire {
namespace {

constexpr int cellWidth = 120, cellHeight = 110, framesDrawn = 4;
// The goal for the runs of a sheet like the mutant's on this machine.
constexpr double goalMs = 1.5;

const Surface& mutantSheet() {
    static const Surface sheet = [] {
        limitPictureMemory();
        return loadPicture(QStringLiteral(DUSTMIRE_BENCH_SOURCE_DIR "/data/monsters/mutant.png"));
    }();
    return sheet;
}

struct Samples {
    std::vector<double> runsNs, floorNs;
    int keptCells = 0;
    qsizetype runBytes = 0;
};

Samples& samplesOf(SheetRuns::Keep keep) {
    static Samples whenFaster, always;
    return keep == SheetRuns::Keep::Always ? always : whenFaster;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

void SheetRunsOfMutant(benchmark::State& state, SheetRuns::Keep keep) {
    const Surface& sheet = mutantSheet();
    if (sheet.isNull()) {
        state.SkipWithError("the mutant's sheet did not load");
        return;
    }
    const QImage& image = sheet.image();
    std::vector<uchar> copy(size_t(image.sizeInBytes()));
    Samples& samples = samplesOf(keep);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), image.constBits(), copy.size());
        benchmark::ClobberMemory();
        samples.floorNs.push_back(since(start));

        start = std::chrono::steady_clock::now();
        SheetRuns runs(sheet, cellWidth, cellHeight, keep, framesDrawn);
        benchmark::DoNotOptimize(runs);
        const double ns = since(start);
        samples.runsNs.push_back(ns);
        state.SetIterationTime(ns / 1e9);

        int kept = 0;
        for (int row = 0; row < runs.rows(); ++row)
            for (int column = 0; column < runs.columns(); ++column)
                kept += runs.cell(column, row) != nullptr;
        samples.keptCells = kept;
        samples.runBytes = runs.bytes();
    }
}

void printSummary() {
    const Samples& faster = samplesOf(SheetRuns::Keep::WhenFaster);
    const Samples& always = samplesOf(SheetRuns::Keep::Always);
    if (faster.runsNs.empty() && always.runsNs.empty())
        return;
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    std::printf("\nSheet runs of the mutant's 480 x 3300 sheet, 120 x 110 cells, medians of "
                "alternated runs (goal: WhenFaster at most %.1f ms; load %.2f)\n",
                goalMs, load);
    std::printf("%-12s %8s %10s %12s %8s %6s %10s  %s\n", "keep", "samples", "runs ms", "memcpy ms",
                "x floor", "cells", "run bytes", "goal");
    const auto line = [](const char* name, const Samples& s, bool goal) {
        if (s.runsNs.empty())
            return;
        const double runs = median(s.runsNs), floor = median(s.floorNs);
        std::printf("%-12s %8zu %10.3f %12.3f %8.2f %6d %10lld  %s\n", name, s.runsNs.size(),
                    runs / 1e6, floor / 1e6, runs / floor, s.keptCells, (long long)s.runBytes,
                    !goal                  ? ""
                    : runs / 1e6 <= goalMs ? "met"
                                           : "missed");
    };
    line("WhenFaster", faster, true);
    line("Always", always, false);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("SheetRuns/mutant/WhenFaster", SheetRunsOfMutant,
                                 SheetRuns::Keep::WhenFaster)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SheetRuns/mutant/Always", SheetRunsOfMutant,
                                 SheetRuns::Keep::Always)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return bench::addSummary(printSummary);
}();

} // namespace
} // namespace dustmire
