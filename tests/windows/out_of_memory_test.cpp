// A failed allocation in a handler, or in the reading ahead of an opponent, ends the game with
// run-time error 7 and the report, never silently. This program's operator new fails on demand.
#include "game_fixture.h"
#include "pixels/sprite_runs.h"
#include "windows/event_guard.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

namespace {

// Allocations of at least this many bytes fail while it is not 0.
std::atomic<std::size_t> failFrom{0};

} // namespace

void* operator new(std::size_t size) {
    const std::size_t limit = failFrom.load();
    if (limit != 0 && size >= limit)
        throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

// Arrays too: the standard library's array forms call the ones above, but a sanitizer's runtime
// brings array forms of its own that would not.
void* operator new[](std::size_t size) {
    return ::operator new(size);
}

void operator delete[](void* block) noexcept {
    ::operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    ::operator delete(block);
}

namespace dustmire {
namespace {

using testing::GameTest;

// Allocations of `bytes` or more fail for the life of one of these.
class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t bytes) { failFrom = bytes; }
    ~FailingAllocations() { failFrom = 0; }
};

class OutOfMemory : public GameTest {};

char* volatile escape = nullptr;

TEST_F(OutOfMemory, AFailedAllocationInAHandlerIsError7WithTheReport) {
    ::testing::internal::CaptureStderr();
    guarded([] {
        FailingAllocations failing(1024);
        std::vector<char> buffer(4096);
        buffer[0] = 1;
        escape = buffer.data(); // kept, so that the allocation is not left out
    });
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fatalExits, std::vector<int>{1});
    EXPECT_EQ(written, "dustmire: Run-time error 7: Out of memory\n");
    // The game is over: no handler runs after the report.
    bool ran = false;
    guarded([&] { ran = true; });
    EXPECT_FALSE(ran);
}

// A sheet with an alpha channel, whose filtered rows are longer than the surface's and are
// inflated into a buffer of their own: its megabytes fail on the reading thread, and the fight
// window's load delivers the error, naming the sheet.
TEST_F(OutOfMemory, AFailedAllocationWhileReadingTheOpponentIsError7NamingTheSheet) {
    QImage sheet(512, 8192, QImage::Format_ARGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    for (int y = 0; y < 8192; y += 128)
        for (int x = 0; x < 512; x += 128)
            painter.fillRect(x + 34, y + 4, 60, 120, QColor(200, 40, 40));
    painter.end();
    ASSERT_TRUE(sheet.save(folder.path() + QStringLiteral("/big.png")));
    folder.write(QStringLiteral("alien1.txt"),
                 "Width    =128\r\nHeight   =128\r\nSpeed    =20\r\nFrames   =4\r\n"
                 "Health   =150\r\nPicture  =big.png\r\n");
    ::testing::internal::CaptureStderr();
    {
        FailingAllocations failing(2 * 1024 * 1024);
        guarded([this] { openFight(); });
    }
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fatalExits, std::vector<int>{1});
    EXPECT_NE(written.find("Run-time error 7: Out of memory: big.png"), std::string::npos)
        << written;
}

// Once a sheet's runs are begun they need no more memory: a sheet whose reading can no longer
// fail is finished while the fight window shows, and its runs must not fail then. Every
// allocation fails while the bands are added and the runs finished, and the runs are those
// found with memory to spare.
TEST(SheetRunsBuilder, TakesNoMemoryOnceMade) {
    constexpr int cellWidth = 64, cellHeight = 40, columns = 4, rows = 3;
    QImage image(cellWidth * columns, cellHeight * rows, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            painter.fillRect(column * cellWidth + 4 + 3 * column, row * cellHeight + 2,
                             30 + 5 * row, 20 + column, QColor(200, 40 + 50 * row, 40));
    painter.end();
    const Surface sheet(image);

    SheetRunsBuilder builder(sheet, cellWidth, cellHeight);
    std::optional<SheetRuns> built;
    {
        FailingAllocations failing(1);
        while (builder.rowsForNextBand() > 0)
            builder.addNextBand(sheet);
        built = builder.finish(sheet);
    }
    const SheetRuns found(sheet, cellWidth, cellHeight);
    int kept = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const CellRuns* runs = built->cell(column, row);
            ASSERT_EQ(runs != nullptr, found.cell(column, row) != nullptr);
            if (runs == nullptr)
                continue;
            ++kept;
            Surface drawn(cellWidth, cellHeight), expected(cellWidth, cellHeight);
            drawRuns(drawn, 0, 0, *runs, sheet, column * cellWidth, row * cellHeight);
            drawRuns(expected, 0, 0, *found.cell(column, row), sheet, column * cellWidth,
                     row * cellHeight);
            EXPECT_EQ(drawn.image(), expected.image()) << column << ", " << row;
        }
    }
    EXPECT_EQ(kept, columns * rows);
}

} // namespace
} // namespace dustmire
