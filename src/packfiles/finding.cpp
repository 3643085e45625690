// What a reader of a pack's file found wrong, as a value.
#include "packfiles/finding.h"

namespace dustmire {

Finding Finding::of(const RunTimeError& error) {
    return {error.number(), error.place(), error.detail()};
}

RunTimeError Finding::error() const {
    return RunTimeError(number, place, detail);
}

void raiseFirst(const std::vector<Finding>& findings) {
    if (!findings.empty())
        throw findings.front().error();
}

} // namespace dustmire
