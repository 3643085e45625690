// Finding a file a data file names, in a folder of 100 000 files, against a plain open and a
// single listing of the folder. Run with --benchmark_filter=GameFiles
// --benchmark_enable_random_interleaving=true to alternate the lookups and the floors.
#include "bench_summary.h"
#include "packfiles/game_files.h"
#include "runtime/run_time_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace dustmire {
namespace {

constexpr int fileCount = 100000;

// The crowded folder, made once for the whole program and made the current one.
const QString& crowdedFolder() {
    static QTemporaryDir dir;
    static const QString path = [] {
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        for (int i = 0; i < fileCount; ++i) {
            const QByteArray name =
                QFile::encodeName(dir.path() + QStringLiteral("/f%1.txt").arg(i));
            ::close(::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        }
        QDir::setCurrent(dir.path());
        return dir.path();
    }();
    return path;
}

QString inAndOut(int times, const QString& last) {
    QString path;
    for (int i = 0; i < times; ++i)
        path += QStringLiteral("SuB\\..\\");
    return path + last;
}

// The floor: the system opening a file by its exact name.
void GameFilesFloorPlainOpen(benchmark::State& state) {
    const QByteArray name = QFile::encodeName(crowdedFolder() + QStringLiteral("/f50000.txt"));
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(fd);
        ::close(fd);
    }
}

// The second floor: the system listing the crowded folder once, as a lookup in another letter
// case must.
void GameFilesFloorListFolder(benchmark::State& state) {
    const QByteArray name = QFile::encodeName(crowdedFolder());
    for (auto _ : state) {
        DIR* dir = ::opendir(name.constData());
        int count = 0;
        while (::readdir(dir))
            ++count;
        ::closedir(dir);
        benchmark::DoNotOptimize(count);
    }
}

void lookUp(benchmark::State& state, const QString& name) {
    crowdedFolder();
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(resolveGameFile(name));
        } catch (const RunTimeError& error) {
            benchmark::DoNotOptimize(error.number());
        }
    }
}

struct Lookup {
    const char* name;
    QString path;
};

const Lookup lookups[] = {
    {"GameFilesExactName", QStringLiteral("f50000.txt")},
    {"GameFilesOtherLetterCase", QStringLiteral("F50000.TXT")},
    {"GameFilesMissing", QStringLiteral("ghost.txt")},
    {"GameFilesTrailingDotAndSpace", QStringLiteral("F50000.TXT. ")},
    {"GameFilesInAndOut127Times", inAndOut(127, QStringLiteral("F50000.TXT"))},
    {"GameFilesInAndOut550Times", inAndOut(550, QStringLiteral("F50000.TXT"))},
};

void printSummary() {
    const double floor = bench::medianNanoseconds("GameFilesFloorPlainOpen");
    if (floor != floor)
        return;
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    std::printf("\nFinding a file in a folder of %d files, median CPU time per lookup "
                "(goal: under 50 ms each; load %.2f)\n",
                fileCount, load);
    const double listing = bench::medianNanoseconds("GameFilesFloorListFolder");
    std::printf("%-28s %10s %14s %14s  %s\n", "lookup", "ms", "x plain open", "x one listing",
                "goal");
    for (const Lookup& lookup : lookups) {
        const double ns = bench::medianNanoseconds(lookup.name);
        if (ns != ns)
            continue;
        std::printf("%-28s %10.3f %14.1f %14.2f  %s\n", lookup.name, ns / 1e6, ns / floor,
                    ns / listing, ns < 50e6 ? "met" : "missed");
    }
    std::printf("%-28s %10.4f\n", "plain open (floor)", floor / 1e6);
    std::printf("%-28s %10.3f\n", "one listing (floor)", listing / 1e6);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("GameFilesFloorPlainOpen", GameFilesFloorPlainOpen);
    benchmark::RegisterBenchmark("GameFilesFloorListFolder", GameFilesFloorListFolder)
        ->Unit(benchmark::kMillisecond);
    for (const Lookup& lookup : lookups)
        benchmark::RegisterBenchmark(lookup.name, lookUp, lookup.path)
            ->Unit(benchmark::kMillisecond);
    return bench::addSummary(printSummary);
}();

} // namespace
} // namespace dustmire
