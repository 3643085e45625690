// The form the built-in pictures are kept in among the resources: what is written is read back
// pixel for pixel in its format, and bytes that are not a whole picture give no picture.
#include "assets/built_in_pixels.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace dustmire::assets {
namespace {

// The generator is seeded from the size, so equal sizes always give equal pixels; RGB32 pictures
// go through ARGB32 and back, so what is compared is the form that conversion leaves.
QImage noise(int width, int height, QImage::Format format) {
    QImage picture(width, height, format);
    std::mt19937 random(unsigned(width * 31 + height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<QRgb*>(picture.scanLine(y))[x] = QRgb(random());
    if (format == QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32).convertToFormat(format);
    return picture;
}

QImage readBack(const QByteArray& bytes) {
    return builtInFromPixels(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

// Three formats by three sizes; rows are compared over width × 4 bytes only, so padding past a
// row's end does not count, e.g. 28 bytes per row at 7 × 3.
TEST(BuiltInPixels, WhatIsWrittenIsReadBackInItsFormat) {
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied})
        for (const QSize size : {QSize(1, 1), QSize(7, 3), QSize(640, 284)}) {
            SCOPED_TRACE(::testing::Message() << "format " << int(format) << " " << size.width()
                                              << "x" << size.height());
            const QImage picture = noise(size.width(), size.height(), format);
            const QImage back = readBack(builtInPixelsOf(picture));
            ASSERT_EQ(back.format(), format);
            ASSERT_EQ(back.size(), size);
            for (int y = 0; y < size.height(); ++y)
                ASSERT_EQ(0, std::memcmp(back.constScanLine(y), picture.constScanLine(y),
                                         size_t(size.width()) * 4))
                    << "row " << y;
        }
}

// A null image and the 24-bit and 8-bit formats are all written as no bytes.
TEST(BuiltInPixels, OnlyThirtyTwoBitPicturesAreWritten) {
    EXPECT_TRUE(builtInPixelsOf(QImage()).isEmpty());
    EXPECT_TRUE(builtInPixelsOf(QImage(4, 4, QImage::Format_RGB888)).isEmpty());
    EXPECT_TRUE(builtInPixelsOf(QImage(4, 4, QImage::Format_Indexed8)).isEmpty());
}

TEST(BuiltInPixels, BytesThatAreNotAWholePictureGiveNone) {
    const QByteArray good = builtInPixelsOf(noise(5, 4, QImage::Format_ARGB32));
    ASSERT_FALSE(readBack(good).isNull());
    // Overwrites one little-endian 32-bit word of a copy of good; the cases treat offset 4 as the
    // width, 8 as the height and 12 as the format.
    const auto withField = [&good](int offset, quint32 value) {
        QByteArray bytes = good;
        qToLittleEndian(value, bytes.data() + offset);
        return bytes;
    };
    // The picture is 5 × 4 with rows of 20 bytes, so chopped(20) drops one row; a height of
    // 0x80000004 gives 5 × 4 × 0x80000004, which wraps in 32 bits to 80, the real pixel size.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"half a head", good.left(8)},
        {"a head alone", good.left(16)},
        {"a row short", good.chopped(20)},
        {"a byte too many", good + 'x'},
        {"another mark", QByteArray("DMPY") + good.mid(4)},
        {"no width", withField(4, 0)},
        {"no height", withField(8, 0)},
        {"a width past any picture", withField(4, 0x40000001u)},
        {"a size that wraps to the bytes' size", withField(8, 0x80000004u)},
        {"an 8-bit format", withField(12, quint32(QImage::Format_Indexed8))},
        {"a format Qt has not", withField(12, 9999u)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(readBack(c.bytes).isNull()) << c.what;
    // A null pointer with a nonzero size must also give no picture.
    EXPECT_TRUE(builtInFromPixels(nullptr, 100).isNull());
}

} // namespace
} // namespace dustmire::assets
