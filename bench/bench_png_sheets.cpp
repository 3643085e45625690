// Decoding the bundled pack's largest sheet, the mutant's 480 x 3300 PNG, as the game reads it,
// against libpng's own row-by-row decoding of the same file into the same surface (how the game
// read it before) and against the floor any decoder pays: writing the surface's bytes once. Run
// with --benchmark_filter=PngSheet --benchmark_repetitions=21
// --benchmark_enable_random_interleaving=true to alternate the three.
#include "bench_summary.h"
#include "packfiles/png_files.h"

#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <vector>

namespace dustmire {
namespace {

const QString sheetPath = QStringLiteral(DUSTMIRE_BENCH_SOURCE_DIR "/data/monsters/mutant.png");

// The game decodes a sheet once, into memory fresh from the system: each run here must too, not
// into the memory glibc kept from the run before (which it does once a large block is freed).
void freshMemoryEachRun() {
    static const bool set = mallopt(M_MMAP_THRESHOLD, 256 * 1024) != 0;
    (void)set;
}

void PngSheetOurs(benchmark::State& state) {
    freshMemoryEachRun();
    for (auto _ : state) {
        QFile file(sheetPath);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the bundled mutant sheet is missing");
            return;
        }
        const QImage image = readPng(file, sheetPath);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(PngSheetOurs)->Unit(benchmark::kMillisecond);

// libpng reading every row of the same file into an RGB32 surface, its transformations doing
// the widening, with no chunk read twice.
void PngSheetLibpng(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(sheetPath);
    freshMemoryEachRun();
    for (auto _ : state) {
        FILE* file = std::fopen(path.constData(), "rb");
        if (file == nullptr) {
            state.SkipWithError("the bundled mutant sheet is missing");
            return;
        }
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_read_info(png, info);
        png_set_bgr(png);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        QImage image(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)),
                     QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            png_read_row(png, image.scanLine(y), nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(PngSheetLibpng)->Unit(benchmark::kMillisecond);

// The floor: the sheet's surface written once, from pixels already in memory.
void PngSheetFloorCopy(benchmark::State& state) {
    const std::vector<quint32> pixels(480 * 3300, 0xff102030u);
    freshMemoryEachRun();
    for (auto _ : state) {
        QImage image(480, 3300, QImage::Format_RGB32);
        std::memcpy(image.bits(), pixels.data(), pixels.size() * sizeof(quint32));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(PngSheetFloorCopy)->Unit(benchmark::kMillisecond);

const bool summary = bench::addSummary([] {
    const double ours = bench::medianNanoseconds("PngSheetOurs");
    const double libpng = bench::medianNanoseconds("PngSheetLibpng");
    const double floor = bench::medianNanoseconds("PngSheetFloorCopy");
    if (std::isnan(ours) || std::isnan(libpng) || std::isnan(floor))
        return;
    std::ifstream loadavg("/proc/loadavg");
    std::string load;
    std::getline(loadavg, load);
    std::printf("mutant's PNG sheet, medians: the game's decoder %.2f ms, libpng by rows %.2f ms, "
                "the surface written once %.2f ms; the game's / libpng's %.2f, the game's / the "
                "floor %.1f (load %s)\n",
                ours / 1e6, libpng / 1e6, floor / 1e6, ours / libpng, ours / floor, load.c_str());
});

} // namespace
} // namespace dustmire
