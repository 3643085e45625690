// Memory fresh from the system, readied for writing in one call instead of one fault per page:
// a sheet's surface and its runs are written whole right after they are allocated.
#pragma once

#include <cstddef>

namespace dustmire {

// The system's page size in bytes (at least 4096).
size_t systemPageBytes();

// Maps the whole pages inside [data, data + bytes) ready for writing (their contents are what
// they were: zero for fresh memory). False where the system cannot; the pages then come by
// faults as they are written, as they would have anyway.
bool readyPagesForWriting(void* data, size_t bytes);

} // namespace dustmire
