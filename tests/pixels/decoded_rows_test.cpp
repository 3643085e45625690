// A picture's rows handed from its decoder to a reader on another thread: the reader reads only
// rows the decoder has finished, and a decoder that fails ends only once the reader has stopped.
#include "pixels/decoded_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace dustmire {
namespace {

constexpr int width = 64;
constexpr int height = 300;

QRgb finalPixel(int x, int y) {
    return 0xff000000u | quint32(x) << 8 | quint32(y);
}

// A decoder writing rows from the top, each first with a pixel no finished row has, then final;
// `beforeEnd` runs before it ends.
void decode(
    QImage& picture, DecodedRows& rows, int rowsMade,
    const std::function<void()>& beforeEnd = [] {}) {
    rows.begin(picture);
    for (int y = 0; y < rowsMade; ++y) {
        auto* line =
            reinterpret_cast<QRgb*>(picture.bits() + qsizetype(y) * picture.bytesPerLine());
        for (int x = 0; x < width; ++x)
            line[x] = 0xffffffffu;
        for (int x = 0; x < width; ++x)
            line[x] = finalPixel(x, y);
        rows.rowsDone(y + 1);
    }
    beforeEnd();
    rows.end();
}

TEST(DecodedRows, TheReaderSeesOnlyFinishedRowsInBandsAsTheyCome) {
    QImage picture(width, height, QImage::Format_RGB32);
    DecodedRows rows;
    int bandsRead = 0;
    bool allFinal = true;
    std::thread reader([&] {
        const QImage view = rows.waitForPicture();
        ASSERT_EQ(view.size(), QSize(width, height));
        for (int upTo = 30; upTo <= height; upTo += 30) {
            ASSERT_TRUE(rows.waitForRows(upTo));
            for (int y = upTo - 30; y < upTo; ++y)
                for (int x = 0; x < width; ++x)
                    allFinal = allFinal && view.pixel(x, y) == finalPixel(x, y);
            ++bandsRead;
        }
        rows.stopReading();
    });
    decode(picture, rows, height);
    reader.join();
    EXPECT_EQ(bandsRead, height / 30);
    EXPECT_TRUE(allFinal);
}

TEST(DecodedRows, AFailedDecoderEndsOnlyOnceTheReaderHasStopped) {
    auto picture = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    DecodedRows rows;
    std::atomic<bool> reading{false}, ended{false};
    bool endedWhileReading = false, laterRowsRefused = false;
    std::thread reader([&] {
        const QImage view = rows.waitForPicture();
        ASSERT_TRUE(rows.waitForRows(100));
        reading = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a long band
        endedWhileReading = ended.load();
        reading = false;
        laterRowsRefused = !rows.waitForRows(120); // made, but the picture is about to go
        rows.stopReading();
    });
    // Fails after 150 rows, while the reader reads its band.
    decode(*picture, rows, 150, [&] {
        while (!reading)
            std::this_thread::yield();
    });
    ended = true;
    picture.reset(); // what the failing decoder's unwinding does
    reader.join();
    EXPECT_FALSE(endedWhileReading);
    EXPECT_TRUE(laterRowsRefused);
}

TEST(DecodedRows, AReaderOfADecoderThatToldNoRowsGetsNoPicture) {
    DecodedRows rows;
    QImage got(1, 1, QImage::Format_RGB32);
    std::thread reader([&] { got = rows.waitForPicture(); });
    rows.end();
    reader.join();
    EXPECT_TRUE(got.isNull());
}

} // namespace
} // namespace dustmire
