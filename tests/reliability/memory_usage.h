// The test process's resident memory, for checks that a long run does not grow.
#pragma once

#include <fstream>
#include <unistd.h>

namespace dustmire {

inline long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace dustmire
