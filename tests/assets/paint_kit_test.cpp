// The painting helpers: the seeded generator and the step that makes sprites on black.
#include "assets/paint_kit.h"

#include <gtest/gtest.h>

namespace dustmire::assets {
namespace {

TEST(Dice, TheSameSeedGivesTheSameNumbersAndUnitsStayInRange) {
    Dice a(42u);
    Dice b(42u);
    Dice c(43u);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const double u = a.unit();
        EXPECT_EQ(u, b.unit());
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
        differs = differs || u != c.unit();
    }
    EXPECT_TRUE(differs);
}

TEST(SpriteOnBlack, KeepsCoveredPixelsOpaqueAndNeverPureBlack) {
    QImage layer(4, 1, QImage::Format_ARGB32);
    layer.setPixel(0, 0, qRgba(0, 0, 0, 255));      // a black part of the figure
    layer.setPixel(1, 0, qRgba(200, 100, 50, 160)); // more than half covered
    layer.setPixel(2, 0, qRgba(200, 100, 50, 100)); // less than half covered
    layer.setPixel(3, 0, qRgba(0, 0, 0, 0));        // background
    const QImage sprite = spriteOnBlack(layer);
    EXPECT_EQ(sprite.pixel(0, 0), qRgb(1, 1, 1));
    EXPECT_EQ(sprite.pixel(1, 0), qRgb(200, 100, 50));
    EXPECT_EQ(sprite.pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(sprite.pixel(3, 0), qRgb(0, 0, 0));
}

} // namespace
} // namespace dustmire::assets
