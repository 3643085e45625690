// Finding a sheet's sprite runs, as the reading thread does after loading an opponent's sheet:
// the bundled mutant's 480 x 3300 PNG (cells 120 x 110, 4 frames) loaded through loadPicture.
// Each iteration copies the sheet's pixels into a surface as a decoder writes them (the floor,
// which the runs cannot beat: they read every pixel and write the opaque ones), finds the runs
// of that surface whole, and then copies and finds them again a band of cells at a time, as they
// can be found while a decoder's rows arrive. The three alternate in the same run; the summary
// gives their medians, their ratios and the load. With
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072 every construction gets its memory fresh from
// the system, as the game's first reading of a sheet does.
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
    std::vector<double> copyNs, wholeNs, bandsNs;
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

// Copies the sheet's rows [from, to) into the surface, as a decoder writes them.
void copyRows(Surface& to, const Surface& from, int first, int end) {
    const qsizetype line = from.image().bytesPerLine();
    std::memcpy(to.image().scanLine(first), from.image().constScanLine(first),
                size_t(line) * size_t(end - first));
}

int keptCells(const SheetRuns& runs) {
    int kept = 0;
    for (int row = 0; row < runs.rows(); ++row)
        for (int column = 0; column < runs.columns(); ++column)
            kept += runs.cell(column, row) != nullptr;
    return kept;
}

void SheetRunsOfMutant(benchmark::State& state, SheetRuns::Keep keep) {
    const Surface& sheet = mutantSheet();
    if (sheet.isNull()) {
        state.SkipWithError("the mutant's sheet did not load");
        return;
    }
    Surface decoded(sheet.width(), sheet.height());
    {
        const SheetRuns whole(sheet, cellWidth, cellHeight, keep, framesDrawn);
        SheetRunsBuilder builder(decoded, cellWidth, cellHeight, keep, framesDrawn);
        while (const int rows = builder.rowsForNextBand()) {
            copyRows(decoded, sheet, 0, rows);
            builder.addNextBand(decoded);
        }
        const SheetRuns banded = builder.finish(decoded);
        if (keptCells(whole) != keptCells(banded) || whole.bytes() != banded.bytes()) {
            state.SkipWithError("the runs found by bands differ from the whole sheet's");
            return;
        }
    }
    Samples& samples = samplesOf(keep);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        copyRows(decoded, sheet, 0, sheet.height());
        benchmark::ClobberMemory();
        samples.copyNs.push_back(since(start));

        start = std::chrono::steady_clock::now();
        SheetRuns whole(decoded, cellWidth, cellHeight, keep, framesDrawn);
        benchmark::DoNotOptimize(whole);
        const double wholeNs = since(start);
        samples.wholeNs.push_back(wholeNs);
        state.SetIterationTime(wholeNs / 1e9);

        start = std::chrono::steady_clock::now();
        SheetRunsBuilder builder(decoded, cellWidth, cellHeight, keep, framesDrawn);
        int copied = 0;
        while (const int rows = builder.rowsForNextBand()) {
            copyRows(decoded, sheet, copied, rows);
            copied = rows;
            builder.addNextBand(decoded);
        }
        copyRows(decoded, sheet, copied, sheet.height());
        SheetRuns banded = builder.finish(decoded);
        benchmark::DoNotOptimize(banded);
        samples.bandsNs.push_back(since(start));

        samples.keptCells = keptCells(whole);
        samples.runBytes = whole.bytes();
    }
}

void printSummary() {
    const Samples& faster = samplesOf(SheetRuns::Keep::WhenFaster);
    const Samples& always = samplesOf(SheetRuns::Keep::Always);
    if (faster.wholeNs.empty() && always.wholeNs.empty())
        return;
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    std::printf("\nSheet runs of the mutant's 480 x 3300 sheet, 120 x 110 cells, medians of "
                "alternated runs, ms (goal: WhenFaster at most %.1f ms; load %.2f)\n",
                goalMs, load);
    std::printf("%-11s %7s %7s %7s %8s %11s %8s %8s %6s %9s  %s\n", "keep", "samples", "copy",
                "runs", "x copy", "copy+bands", "bands", "x copy", "cells", "bytes", "goal");
    const auto line = [](const char* name, const Samples& s, bool goal) {
        if (s.wholeNs.empty())
            return;
        const double copy = median(s.copyNs), whole = median(s.wholeNs);
        const double bands = median(s.bandsNs);
        std::printf("%-11s %7zu %7.3f %7.3f %8.2f %11.3f %8.3f %8.2f %6d %9lld  %s\n", name,
                    s.wholeNs.size(), copy / 1e6, whole / 1e6, whole / copy, bands / 1e6,
                    (bands - copy) / 1e6, (bands - copy) / copy, s.keptCells, (long long)s.runBytes,
                    !goal                   ? ""
                    : whole / 1e6 <= goalMs ? "met"
                                            : "missed");
    };
    line("WhenFaster", faster, true);
    line("Always", always, false);
    std::printf("copy: the sheet's pixels copied (the floor); runs: found from the copied sheet; "
                "copy+bands: copied and found a band at a time; bands: that less the copy\n");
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
