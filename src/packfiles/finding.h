// What a reader of a pack's file found wrong, as a value: the run-time error the game raises for
// it. A reader scans its file and lists its findings; the game raises the first, the pack
// checker shows them all.
#pragma once

#include "runtime/run_time_error.h"

#include <QString>

#include <vector>

namespace dustmire {

struct Finding {
    ErrorNumber number = ErrorNumber::FileNotFound;
    ErrorPlace place; // the file as the data named it, the record, item and line
    QString detail;   // the plain explanation after the platform's message

    static Finding of(const RunTimeError& error);
    RunTimeError error() const;
};

// Throws the first finding as the game's run-time error; returns when there is none.
void raiseFirst(const std::vector<Finding>& findings);

} // namespace dustmire
