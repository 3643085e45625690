// Readying memory for writing changes nothing in it: what was written stays, the rest reads
// zero, whatever the range's alignment and however many 2 MB blocks and pieces it spans.
#include "pixels/fresh_pages.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <sys/mman.h>

namespace dustmire {
namespace {

TEST(FreshPages, ReadyingKeepsWhatMemoryHolds) {
    const size_t mapped = 12 * 1024 * 1024;
    void* const memory =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* const bytes = static_cast<unsigned char*>(memory);
    // Written before: a byte in every 100 KB, some in pages the readying will map, some not.
    for (size_t at = 7; at < mapped; at += 100 * 1024)
        bytes[at] = static_cast<unsigned char>(at / 1024);
    const struct {
        size_t offset;
        size_t length;
    } ranges[] = {{0, mapped}, {13, 5 * 1024 * 1024 + 77}, {4096, 4096}, {100, 50}, {3, 0}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(::testing::Message() << "from " << range.offset << ", " << range.length);
        const bool ready = readyPagesForWriting(bytes + range.offset, range.length);
#ifdef MADV_POPULATE_WRITE
        EXPECT_TRUE(ready);
#else
        (void)ready;
#endif
        for (size_t at = 0; at < mapped; ++at) {
            const unsigned char expected =
                at % (100 * 1024) == 7 ? static_cast<unsigned char>(at / 1024) : 0;
            ASSERT_EQ(bytes[at], expected) << "at " << at;
        }
    }
    ::munmap(memory, mapped);
}

} // namespace
} // namespace dustmire
