// What the benchmark files share: the median times of the runs and summaries printed at the end.
#pragma once

#include <functional>
#include <string>

namespace dustmire::bench {

// The median CPU time per iteration, in nanoseconds, of the benchmark of that name over its
// repetitions (its single run's time without repetitions); NaN when it did not run.
double medianNanoseconds(const std::string& name);

// Adds a summary to print after every benchmark has run; returns true so that a file can
// register one from a static initialiser.
bool addSummary(std::function<void()> print);

} // namespace dustmire::bench
