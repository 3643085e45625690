// Timing marks for the benchmarks: with DUSTMIRE_TRACE=FILE in the environment the game appends
// one line per mark to FILE, "<milliseconds> <what>", the time on the system's monotonic clock
// (the clock X servers stamp their events with). Without it a mark costs one test.
#pragma once

namespace dustmire {

// Whether DUSTMIRE_TRACE names a file that could be opened.
bool tracing();

// Writes a mark stamped now.
void traceMark(const char* what);

// Writes a mark with a time taken elsewhere, in monotonic milliseconds.
void traceMarkAt(const char* what, double milliseconds);

// Now on the monotonic clock, in milliseconds.
double monotonicMilliseconds();

} // namespace dustmire
