// Runs a program to its end in a folder and reports its exit, output, time and peak memory.
#pragma once

#include <QString>
#include <QStringList>

namespace dustmire::child {

struct ChildResult {
    bool finished = false; // false when it had to be killed after the time limit
    int exitStatus = -1;   // the exit status, or -1 when it died by a signal
    QString standardError;
    double seconds = 0;     // on the clock
    double cpuSeconds = 0;  // its own processor time, user and system: what a busy machine
                            // hardly changes, unlike the clock
    long peakKilobytes = 0; // the child's own maximum resident set
};

// Starts `program` with `arguments` in `folder`, with `environment` added to the current one,
// and waits at most `limitSeconds` before killing it. With `captureStandardOutput` the child's
// standard output is read into `standardError` as well, after its standard error.
ChildResult runChild(const QString& program, const QStringList& arguments, const QString& folder,
                     const QStringList& environment, double limitSeconds,
                     bool captureStandardOutput = false);

} // namespace dustmire::child
