// Timing marks for the benchmarks, written to the file DUSTMIRE_TRACE names.
#include "runtime/trace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace dustmire {

namespace {

std::FILE* traceFile() {
    static std::FILE* const file = [] {
        const char* path = std::getenv("DUSTMIRE_TRACE");
        return path != nullptr && *path != '\0' ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

} // namespace

bool tracing() {
    return traceFile() != nullptr;
}

double monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void traceMarkAt(const char* what, double milliseconds) {
    if (std::FILE* file = traceFile()) {
        std::fprintf(file, "%.3f %s\n", milliseconds, what);
        std::fflush(file); // the benchmark reads the file while the game runs, and kills it
    }
}

void traceMark(const char* what) {
    if (tracing())
        traceMarkAt(what, monotonicMilliseconds());
}

} // namespace dustmire
