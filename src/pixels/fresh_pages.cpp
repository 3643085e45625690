// Readying fresh pages for writing with madvise(MADV_POPULATE_WRITE), Linux 5.14 and later.
#include "pixels/fresh_pages.h"

#include <QtGlobal>

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

namespace dustmire {

bool readyPagesForWriting(void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const quintptr page = quintptr(std::max(4096L, ::sysconf(_SC_PAGESIZE)));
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
