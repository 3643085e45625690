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
#if defined(__x86_64__) && defined(MADV_HUGEPAGE)
    // The whole 2 MB blocks inside are asked for as huge pages, where the system gives them:
    // one fault readies 512 pages, so a large sheet's memory is ready in a fraction of the time.
    constexpr quintptr huge = 2 * 1024 * 1024;
    const quintptr hugeFrom = (from + huge - 1) & ~(huge - 1);
    const quintptr hugeTo = to & ~(huge - 1);
    if (hugeTo > hugeFrom)
        ::madvise(reinterpret_cast<void*>(hugeFrom), hugeTo - hugeFrom, MADV_HUGEPAGE);
#endif
    // A piece at a time: while the system readies pages it holds the process's memory map, and
    // any other thread's allocation that maps memory waits until it lets go.
    const quintptr piece = 64 * page;
    for (quintptr at = from; at < to; at += piece)
        if (::madvise(reinterpret_cast<void*>(at), std::min(piece, to - at), MADV_POPULATE_WRITE) !=
            0)
            return false;
    return true;
#else
    (void)data;
    (void)bytes;
    return false;
#endif
}

} // namespace dustmire
