// Readying fresh pages for writing with madvise(MADV_POPULATE_WRITE), Linux 5.14 and later.
#include "pixels/fresh_pages.h"

#include <QtGlobal>

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

namespace dustmire {

size_t systemPageBytes() {
    static const size_t bytes = size_t(std::max(4096L, ::sysconf(_SC_PAGESIZE)));
    return bytes;
}

bool readyPagesForWriting(void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const quintptr page = systemPageBytes();
    const auto start = reinterpret_cast<quintptr>(data);
    const quintptr from = (start + page - 1) & ~(page - 1);
    const quintptr to = (start + bytes) & ~(page - 1);
    if (to <= from)
        return true;
    return ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
#else
    (void)data;
    (void)bytes;
    return false;
#endif
}

} // namespace dustmire
