// The arena at a screen's scale: ground as painted for the scale, figures as pixel art with
// hard edges, the player's figure from its own finer sheet.
#include "platform/arena_at_scale.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace dustmire {
namespace {

constexpr QRgb red = qRgb(255, 0, 0);
constexpr QRgb green = qRgb(0, 200, 0);
constexpr QRgb blue = qRgb(0, 0, 255);

QImage image(QSize size, QRgb (*colour)(int x, int y)) {
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            out.setPixel(x, y, colour(x, y));
    return out;
}

// Game pixels of the ground, and the ground painted for the scale: told apart by their red.
QRgb groundAt1(int x, int y) {
    return qRgb(10, 20 + x, 30 + y);
}
QRgb groundAtScale(int x, int y) {
    return qRgb(100, x, y);
}

struct Arena {
    qreal ratio;
    QImage plain = image({8, 5}, groundAt1);
    QImage arena = plain;
    QImage sharp;
    QImage display;
    explicit Arena(qreal r) : ratio(r) {
        const QSize size(int(std::ceil(8 * r)), int(std::ceil(5 * r)));
        sharp = image(size, groundAtScale);
        display = QImage(size, QImage::Format_RGB32);
        display.fill(Qt::white);
    }
    void compose(const FigureAtScale* figure = nullptr) {
        composeArenaAtScale(display, arena.rect(), ratio, arena, plain, sharp, figure);
    }
    // The game pixel a screen pixel shows: the one its centre falls in.
    int game(int screen) const { return int((screen + 0.5) / ratio); }
};

TEST(ArenaAtScale, ShowsTheGroundAsPaintedForTheScaleAndAFigureAsHardEdgedPixelArt) {
    for (const qreal ratio : {1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(ratio);
        Arena a(ratio);
        // An opponent of two pixels and one of a pack's dark ones, next to each other.
        a.arena.setPixel(2, 1, red);
        a.arena.setPixel(3, 1, red);
        a.arena.setPixel(3, 2, qRgb(1, 1, 1));
        a.compose();
        for (int y = 0; y < a.display.height(); ++y)
            for (int x = 0; x < a.display.width(); ++x) {
                const QRgb game = a.arena.pixel(a.game(x), a.game(y));
                const QRgb expected =
                    game == a.plain.pixel(a.game(x), a.game(y)) ? groundAtScale(x, y) : game;
                ASSERT_EQ(a.display.pixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST(ArenaAtScale, AtOneAndAHalfAGamePixelIsAlternatelyOneAndTwoOfTheScreensWide) {
    Arena a(1.5);
    a.arena.setPixel(2, 1, red);
    a.arena.setPixel(3, 1, red);
    a.compose();
    // Game columns 2 and 3 cover screen columns 3, 4 and 5 (centres 3.5, 4.5, 5.5 over 1.5).
    for (int x = 0; x < a.display.width(); ++x)
        EXPECT_EQ(a.display.pixel(x, 2) == red, x >= 3 && x <= 5) << x;
    // Rows: game row 1 is screen rows 1 and 2 (1.5 <= y + 0.5 < 3); row 2 is screen row 3.
    for (int y = 0; y < a.display.height(); ++y)
        EXPECT_EQ(a.display.pixel(4, y) == red, y == 1 || y == 2) << y;
}

TEST(ArenaAtScale, OnlyTheAreaAskedForIsWorkedOut) {
    Arena a(2.0);
    a.arena.setPixel(6, 3, red);
    composeArenaAtScale(a.display, QRect(6, 3, 1, 1), 2.0, a.arena, a.plain, a.sharp, nullptr);
    for (int y = 0; y < a.display.height(); ++y)
        for (int x = 0; x < a.display.width(); ++x)
            EXPECT_EQ(a.display.pixel(x, y), x / 2 == 6 && y / 2 == 3 ? red : qRgb(255, 255, 255));
}

TEST(ArenaAtScale, AnAreasEdgePixelsShowTheNeighbouringGamePixelTheirCentresFallIn) {
    // At 1.5 game columns 1 and 2 are screen columns 1 to 4, and screen column 4's centre
    // (4.5 / 1.5 = 3) falls in game column 3, an opponent's; likewise below.
    Arena a(1.5);
    a.arena.setPixel(3, 1, red);
    a.arena.setPixel(3, 2, red);
    a.arena.setPixel(1, 2, red);
    composeArenaAtScale(a.display, QRect(1, 1, 2, 1), 1.5, a.arena, a.plain, a.sharp, nullptr);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 5; ++x) {
            const QRgb game = a.arena.pixel(a.game(x), a.game(y));
            EXPECT_EQ(a.display.pixel(x, y),
                      game == a.plain.pixel(a.game(x), a.game(y)) ? groundAtScale(x, y) : game)
                << x << "," << y;
        }
    EXPECT_EQ(a.display.pixel(4, 2), red);
}

TEST(ArenaAtScale, ThePlayersFigureComesFromItsFinerSheetUnlessSomethingCoversIt) {
    Arena a(2.0);
    // The sheet: one cell of 2 x 2 at (2, 0) whose top row is the figure; the finer sheet holds
    // the same cell as 4 x 4 at (4, 0), painted in blue on its left half only.
    QImage sheet(4, 2, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    sheet.setPixel(2, 0, green);
    sheet.setPixel(3, 0, green);
    QImage fine(8, 4, QImage::Format_RGB32);
    fine.fill(Qt::black);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 6; ++x)
            fine.setPixel(x, y, blue);
    const FigureAtScale figure{{1, 1}, &sheet, QRect(2, 0, 2, 2), &fine, QRect(4, 0, 4, 4)};
    // Drawn at (1, 1): game pixels (1, 1) and (2, 1) are the figure's; an opponent covers (2, 1).
    a.arena.setPixel(1, 1, green);
    a.arena.setPixel(2, 1, red);
    a.compose(&figure);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            if (x >= 4 && y < 4)
                EXPECT_EQ(a.display.pixel(x, y), red) << "the opponent over the figure";
            else if (x < 4)
                EXPECT_EQ(a.display.pixel(x, y), blue) << "the finer figure, also where the "
                                                          "coarse one leaves ground";
            else
                EXPECT_EQ(a.display.pixel(x, y), groundAtScale(x, y)) << "clear in both";
        }
    // Away from the figure, everything as before.
    EXPECT_EQ(a.display.pixel(0, 0), groundAtScale(0, 0));
    EXPECT_EQ(a.display.pixel(14, 8), groundAtScale(14, 8));
}

} // namespace
} // namespace dustmire
