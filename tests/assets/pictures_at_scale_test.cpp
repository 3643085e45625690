// The built-in pictures painted for a screen's scale: their sizes, the same picture as at 1,
// finer detail than the 1x picture enlarged, and each kept once per scale.
#include "assets/assets.h"
#include "assets/built_in.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace dustmire::assets {
namespace {

const BuiltIn everyPicture[] = {BuiltIn::Arena,      BuiltIn::PlayerSheet, BuiltIn::Weapon0,
                                BuiltIn::Weapon1,    BuiltIn::Weapon2,     BuiltIn::Weapon3,
                                BuiltIn::Weapon4,    BuiltIn::Weapon5,     BuiltIn::ScreenPanel,
                                BuiltIn::CloseCross, BuiltIn::GameIcon};

// The picture on black, as the windows show it.
QImage onBlack(const QImage& picture) {
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const int a = qAlpha(p);
            out.setPixel(x, y, qRgb(qRed(p) * a / 255, qGreen(p) * a / 255, qBlue(p) * a / 255));
        }
    return out;
}

// How much the picture changes from one pixel to the next, summed over its rows and columns,
// per pixel of the area it shows: the finer its detail, the more.
double detail(const QImage& picture) {
    const QImage image = onBlack(picture);
    double sum = 0;
    for (int y = 1; y < image.height(); ++y)
        for (int x = 1; x < image.width(); ++x) {
            const int here = qGray(image.pixel(x, y));
            sum += std::abs(here - qGray(image.pixel(x - 1, y))) +
                   std::abs(here - qGray(image.pixel(x, y - 1)));
        }
    return sum / (image.width() * image.height());
}

// The mean difference of brightness between a picture shrunk to the 1x picture's size and it.
double meanDifference(const QImage& scaled, const QImage& plain) {
    const QImage a =
        onBlack(scaled).scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = onBlack(plain);
    double sum = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / (b.width() * b.height());
}

TEST(PicturesAtScale, AreTheScaleTimesTheirSizeRoundedUpWithThatPixelRatio) {
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        for (const BuiltIn picture :
             {BuiltIn::Arena, BuiltIn::ScreenPanel, BuiltIn::Weapon4, BuiltIn::GameIcon}) {
            const QImage plain = paintBuiltIn(picture);
            const QImage scaled = paintBuiltIn(picture, ratio);
            EXPECT_EQ(scaled.width(), int(std::ceil(plain.width() * ratio))) << ratio;
            EXPECT_EQ(scaled.height(), int(std::ceil(plain.height() * ratio))) << ratio;
            EXPECT_EQ(scaled.devicePixelRatio(), ratio);
            if (ratio == 1.0) {
                EXPECT_EQ(scaled, plain) << "at 1 the picture is the game's own";
            }
        }
    }
}

TEST(PicturesAtScale, ShowTheSamePictureWithFinerDetailThanTheOneEnlarged) {
    for (const BuiltIn picture : everyPicture) {
        // The sheet's cells are laid out by their own size (below); the cross is smooth bars with
        // no detail finer than its 1x pixels, and shown shrunk anyway (100 pixels in 25 or 29).
        if (picture == BuiltIn::PlayerSheet || picture == BuiltIn::CloseCross)
            continue;
        SCOPED_TRACE(builtInFileName(picture).toStdString());
        const QImage plain = paintBuiltIn(picture);
        const QImage sharp = paintBuiltIn(picture, 2.0);
        // Shrunk back, it is the same picture: the same shapes in the same places.
        EXPECT_LT(meanDifference(sharp, plain), 12.0);
        // Enlarged, the 1x picture is smooth between its pixels; the painted one is not.
        const QImage enlarged =
            plain.scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_GT(detail(sharp), 1.2 * detail(enlarged));
    }
}

TEST(PicturesAtScale, ThePlayerSheetHasWholeCellsOfTheScreensPixelsOnBlack) {
    for (const qreal ratio : {1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QSize cell = playerCellAt(ratio);
        EXPECT_EQ(cell, QSize(int(std::ceil(50 * ratio)), int(std::ceil(61 * ratio))));
        const QImage sheet = playerSheet(ratio);
        ASSERT_EQ(sheet.size(), QSize(cell.width() * 5, cell.height() * 4));
        const QImage plain = playerSheet();
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 5; ++column) {
                const QImage frame = sheet.copy(column * cell.width(), row * cell.height(),
                                                cell.width(), cell.height());
                const QImage plainFrame = plain.copy(column * 50, row * 61, 50, 61);
                // Each cell's corner is the transparent black; the figure is where it is at 1.
                EXPECT_EQ(frame.pixel(0, 0), qRgb(0, 0, 0));
                EXPECT_LT(meanDifference(frame, plainFrame), 14.0) << row << " " << column;
            }
    }
}

TEST(PicturesAtScale, AreKeptOncePerScaleForEveryThread) {
    EXPECT_TRUE(readyBuiltInAt(BuiltIn::GameIcon, 1.75).isNull());
    QImage fromThreads[2];
    std::thread first([&] { fromThreads[0] = builtInAt(BuiltIn::GameIcon, 1.75); });
    std::thread second([&] { fromThreads[1] = builtInAt(BuiltIn::GameIcon, 1.75); });
    first.join();
    second.join();
    const QImage kept = readyBuiltInAt(BuiltIn::GameIcon, 1.75);
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept.constBits(), fromThreads[0].constBits()) << "one picture, shared";
    EXPECT_EQ(kept.constBits(), fromThreads[1].constBits());
    EXPECT_EQ(builtInAt(BuiltIn::GameIcon, 1.7500001).constBits(), kept.constBits());
    EXPECT_EQ(builtInAt(BuiltIn::GameIcon, 1.0).constBits(), builtIn(BuiltIn::GameIcon).constBits())
        << "at 1 the decoded resource";
    EXPECT_TRUE(readyBuiltInAt(BuiltIn::Arena, 1.75).isNull()) << "painted only when asked";
}

} // namespace
} // namespace dustmire::assets
