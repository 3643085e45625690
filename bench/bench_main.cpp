// The benchmark program's main: short runs repeated by default, medians kept for the summaries.
#include "bench_summary.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <vector>

namespace dustmire::bench {
namespace {

std::map<std::string, double>& medians() {
    static std::map<std::string, double> times;
    return times;
}

std::map<std::string, double>& singleRuns() {
    static std::map<std::string, double> times;
    return times;
}

std::vector<std::function<void()>>& summaries() {
    static std::vector<std::function<void()>> printers;
    return printers;
}

// Prints as usual and keeps each benchmark's median (or only) time.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double ns =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians()[run.run_name.str()] = ns;
            else if (run.run_type == Run::RT_Iteration)
                singleRuns()[run.run_name.str()] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

double medianNanoseconds(const std::string& name) {
    if (const auto it = medians().find(name); it != medians().end())
        return it->second;
    if (const auto it = singleRuns().find(name); it != singleRuns().end())
        return it->second;
    return std::nan("");
}

bool addSummary(std::function<void()> print) {
    summaries().push_back(std::move(print));
    return true;
}

} // namespace dustmire::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Short runs, repeated, so that the whole program stays quick and the medians steady; flags
    // given on the command line come later and win.
    std::vector<char*> args{argv[0]};
    char minTime[] = "--benchmark_min_time=0.05";
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.end(), {minTime, repetitions, aggregatesOnly});
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    dustmire::bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& print : dustmire::bench::summaries())
        print();
    benchmark::Shutdown();
    return 0;
}
