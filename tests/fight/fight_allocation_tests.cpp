// Counts every heap allocation of the program, to show that a running fight allocates nothing.
//
// Qt keeps the text of a QString and the pixels of a QImage in memory from malloc, not from
// operator new, so both are counted: operator new is replaced as the language allows, and malloc,
// calloc and realloc are wrapped around the C library's own (not under AddressSanitizer, which
// wraps them itself).
#include "fight_fixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
void countAllocation() {
    allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);

void* malloc(std::size_t size) noexcept {
    countAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    countAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) noexcept {
    countAllocation();
    return __libc_realloc(pointer, size);
}
}
#endif

void* operator new(std::size_t size) {
    countAllocation();
    if (void* pointer = std::malloc(size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* pointer) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    std::free(pointer);
}

namespace dustmire::test {
namespace {

using FightMemory = FightFixture;

// One round of everything a running fight does: walk ticks, moves, shots that hit and miss,
// the knock-back and the firing animation to their ends, other keys, weapon clicks.
void playRound(FightFixture& f) {
    Fight& fight = f.fight;
    for (int i = 0; i < 20; ++i)
        fight.tmrAlien_Timer();
    f.press(keyUp, 3);
    f.press(keyDown, 3);
    f.press(keySpace); // a hit: the figure is level with the opponent
    fight.imgGun_Click(2);
    for (int i = 0; i < 5; ++i) {
        fight.tmrPopadan_Timer();
        fight.tmrMy_Timer();
    }
    f.press(keyDown, 40);
    f.press(keySpace); // a miss: far below
    f.press(keyUp, 40);
    f.press(37);
    for (int i = 0; i < 5; ++i)
        fight.tmrMy_Timer();
    fight.PicArena_MouseMove(400.0f, 150.0f);
    std::array<QRect, Fight::maxDirty> dirty;
    fight.takeDirtyRects(dirty);
}

TEST_F(FightMemory, RunningFightAllocatesNothingOnceUnderWay) {
    armAndStart(0);
    for (int round = 0; round < 3; ++round) // the log reaches its longest, statics are made
        playRound(*this);

    const long before = allocations.load();
    for (int round = 0; round < 10; ++round)
        playRound(*this);
    const long during = allocations.load() - before;

    EXPECT_EQ(during, 0);
    EXPECT_GT(sound.count, 20); // the rounds did shoot
    EXPECT_EQ(fight.state().tmrAlien, 60);
}

TEST_F(FightMemory, CountsAllocationsAtAll) {
    const long before = allocations.load();
    QString text(1000, QLatin1Char('x'));
    auto* number = new int(5);
    EXPECT_GE(allocations.load() - before, 1);
    delete number;
    EXPECT_EQ(text.size(), 1000);
}

} // namespace
} // namespace dustmire::test
