// The built-in pictures: their sizes, transparent colours and what they show.
#include "assets/assets.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <queue>

namespace dustmire::assets {
namespace {

// Alpha is not looked at: a pixel counts as pure black by its red, green and blue alone, so a
// fully transparent pixel with zero colour counts too.
bool isPureBlack(QRgb p) {
    return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0;
}

// The mean of qGray over every pixel of the area, with right() and bottom() included as QRect
// counts them; QRect(120, 40, 60, 40) averages 60 × 40 = 2400 pixels.
double brightness(const QImage& image, const QRect& area) {
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (area.width() * area.height());
}

struct SizeCase {
    const char* name;
    std::function<QImage()> paint;
    QSize size;
};

// Each picture is painted twice and the two images are compared whole, so any randomness in the
// painting has to repeat exactly from one call to the next.
TEST(BuiltInPictures, EachHasItsSizeAndIsPaintedTheSameEveryTime) {
    const SizeCase cases[] = {
        {"arena", [] { return arenaBackground(); }, {640, 284}},
        {"player sheet", [] { return playerSheet(); }, {250, 244}},
        {"weapon 0", [] { return weaponPicture(0); }, {78, 67}},
        {"weapon 1", [] { return weaponPicture(1); }, {92, 49}},
        {"weapon 2", [] { return weaponPicture(2); }, {78, 71}},
        {"weapon 3", [] { return weaponPicture(3); }, {65, 52}},
        {"weapon 4", [] { return weaponPicture(4); }, {134, 49}},
        {"weapon 5", [] { return weaponPicture(5); }, {189, 57}},
        {"screen panel", [] { return screenPanel(); }, {559, 188}},
        {"close cross", [] { return closeCross(); }, {100, 100}},
        {"game icon", [] { return gameIcon(); }, {32, 32}},
    };
    for (const SizeCase& c : cases) {
        const QImage first = c.paint();
        EXPECT_EQ(first.size(), c.size) << c.name;
        EXPECT_EQ(first, c.paint()) << c.name << " differs between two paintings";
    }
}

// Indices just outside 0 to 5 on either side give a null image, not the nearest weapon.
TEST(BuiltInPictures, AnUnknownWeaponHasNoPicture) {
    EXPECT_TRUE(weaponPicture(-1).isNull());
    EXPECT_TRUE(weaponPicture(6).isNull());
}

// The four corners must be fully transparent, and the fully opaque pixels must be strictly between
// a fifth and four fifths of the box; weapon 0 at 78 × 67 = 5226 pixels needs more than 1045 and
// fewer than 4180 (integer division).
TEST(WeaponPictures, HaveTransparentBackgroundsAndSolidWeapons) {
    for (int i = 0; i < 6; ++i) {
        const QImage picture = weaponPicture(i);
        ASSERT_TRUE(picture.hasAlphaChannel()) << i;
        const int w = picture.width();
        const int h = picture.height();
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            EXPECT_EQ(qAlpha(picture.pixel(corner)), 0) << "weapon " << i;
        int solid = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                solid += qAlpha(picture.pixel(x, y)) == 255;
        EXPECT_GT(solid, w * h / 5) << "weapon " << i << " is hardly there";
        EXPECT_LT(solid, w * h * 4 / 5) << "weapon " << i << " fills its box";
    }
}

// Pure black pixels that cannot be reached from the cell's border through other pure black
// pixels, grouped into 4-connected patches; returns the size of the smallest patch (or 0 when
// there is none). A gap between the legs is a patch of some size that lets the arena show
// through; a patch of one or two pixels is a speck of the transparent colour inside the figure.
int smallestEnclosedPatch(const QImage& sheet, const QRect& cell) {
    const int w = cell.width();
    const int h = cell.height();
    // -1 is unvisited, 0 is black reached from the border, and 1 upwards numbers each enclosed
    // patch.
    std::vector<int> label(std::size_t(w * h), -1);
    auto black = [&](int x, int y) {
        return isPureBlack(sheet.pixel(cell.left() + x, cell.top() + y));
    };
    // Breadth-first fill over 4-neighbours; a pixel is labelled when it is queued, so none is
    // queued twice, and size counts the pixels taken off the queue.
    auto flood = [&](int sx, int sy, int id) {
        int size = 0;
        std::queue<QPoint> todo;
        todo.push({sx, sy});
        label[std::size_t(sy * w + sx)] = id;
        while (!todo.empty()) {
            const QPoint p = todo.front();
            todo.pop();
            ++size;
            for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint n = p + d;
                if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h)
                    continue;
                int& l = label[std::size_t(n.y() * w + n.x())];
                if (l == -1 && black(n.x(), n.y())) {
                    l = id;
                    todo.push(n);
                }
            }
        }
        return size;
    };
    // The top and bottom rows seed the fills, then the left and right columns; all of them share
    // label 0, so black joined to the border never counts as enclosed.
    for (int x = 0; x < w; ++x)
        for (int y : {0, h - 1})
            if (label[std::size_t(y * w + x)] == -1 && black(x, y))
                flood(x, y, 0);
    for (int y = 0; y < h; ++y)
        for (int x : {0, w - 1})
            if (label[std::size_t(y * w + x)] == -1 && black(x, y))
                flood(x, y, 0);
    // 0 means no enclosed patch was found; the first patch sets the value and later ones take the
    // minimum, so patches of 12 and 2 give 2.
    int smallest = 0;
    int id = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (label[std::size_t(y * w + x)] == -1 && black(x, y)) {
                const int size = flood(x, y, id++);
                smallest = smallest == 0 ? size : std::min(smallest, size);
            }
    return smallest;
}

// Cells are 50 × 61, so the 250 × 244 sheet holds 5 columns and 4 rows; cell(2, 1) starts at (100,
// 61).
QRect cell(int column, int row) {
    return QRect(column * 50, row * 61, 50, 61);
}

TEST(PlayerSheet, EveryFrameHoldsOneWholeFigureOnPureBlack) {
    const QImage sheet = playerSheet();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column) {
            const QRect c = cell(column, row);
            int figure = 0;
            for (int y = c.top(); y <= c.bottom(); ++y)
                for (int x = c.left(); x <= c.right(); ++x)
                    figure += !isPureBlack(sheet.pixel(x, y));
            // More than 500 of the cell's 3050 pixels must be non-black.
            EXPECT_GT(figure, 500) << column << "," << row;
            // The top row and the left column of each cell are background, so no figure
            // spills into its neighbour.
            for (int x = c.left(); x <= c.right(); ++x)
                EXPECT_TRUE(isPureBlack(sheet.pixel(x, c.top()))) << column << "," << row;
            for (int y = c.top(); y <= c.bottom(); ++y)
                EXPECT_TRUE(isPureBlack(sheet.pixel(c.left(), y))) << column << "," << row;
            const int speck = smallestEnclosedPatch(sheet, c);
            // A cell passes with no enclosed patch or with a smallest patch of 6 pixels or more;
            // patches of 1 to 5 pixels fail.
            EXPECT_TRUE(speck == 0 || speck >= 6) << column << "," << row << ": " << speck;
        }
}

// On row 57 of each cell, at x 3 to 9, the shadow must be darker than gray 50 yet never pure
// black, since pure black would read as background.
TEST(PlayerSheet, TheShadowFallsToTheLeftAndIsDarkButNeverPureBlack) {
    const QImage sheet = playerSheet();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column) {
            const QRect c = cell(column, row);
            // Left of the boots, on the ground line.
            for (int x = 3; x <= 9; ++x) {
                const QRgb p = sheet.pixel(c.left() + x, c.top() + 57);
                EXPECT_FALSE(isPureBlack(p)) << column << "," << row << " x " << x;
                EXPECT_LT(qGray(p), 50) << column << "," << row << " x " << x;
            }
        }
}

TEST(PlayerSheet, TheSameSoldierStandsInEveryFrame) {
    const QImage sheet = playerSheet();
    // Rows 42 to 60 of the first cell are the reference; the same 50 × 19 strip of every other
    // cell must match it pixel for pixel.
    const QImage legs = sheet.copy(QRect(0, 42, 50, 19));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(sheet.copy(QRect(column * 50, row * 61 + 42, 50, 19)), legs)
                << column << "," << row;
}

// Counts yellow-white pixels: red above 240, green above 190 and blue below 170.
int flashPixels(const QImage& sheet, const QRect& c) {
    int count = 0;
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x) {
            const QRgb p = sheet.pixel(x, y);
            count += qRed(p) > 240 && qGreen(p) > 190 && qBlue(p) < 170;
        }
    return count;
}

// Column 1 needs more than 8 such pixels in every row; every other column needs none.
TEST(PlayerSheet, OnlyTheSecondColumnShowsTheMuzzleFlash) {
    const QImage sheet = playerSheet();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column) {
            if (column == 1)
                EXPECT_GT(flashPixels(sheet, cell(column, row)), 8) << "row " << row;
            else
                EXPECT_EQ(flashPixels(sheet, cell(column, row)), 0) << column << "," << row;
        }
}

TEST(PlayerSheet, TheWeaponRecoilsAndSettlesBackTowardsRest) {
    const QImage sheet = playerSheet();
    // Counts pixels of a cell that differ from column 0 of the same row, taken as the rest pose.
    auto difference = [&](int row, int column) {
        int count = 0;
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 50; ++x)
                count += sheet.pixel(x, row * 61 + y) != sheet.pixel(column * 50 + x, row * 61 + y);
        return count;
    };
    // Columns 2, 3 and 4 must differ from rest by strictly less each step, yet column 4 must still
    // differ.
    for (int row = 0; row < 4; ++row) {
        EXPECT_GT(difference(row, 2), difference(row, 3)) << "row " << row;
        EXPECT_GT(difference(row, 3), difference(row, 4)) << "row " << row;
        EXPECT_GT(difference(row, 4), 0) << "row " << row;
    }
}

TEST(ArenaBackground, IsBrownGroundWithLighterRubbleTopRightAndLowerLeft) {
    const QImage arena = arenaBackground();
    const QRect openGround(120, 40, 60, 40);
    const double ground = brightness(arena, openGround);
    // The two rubble patches must average more than 15 levels brighter than the open ground.
    EXPECT_GT(brightness(arena, QRect(520, 40, 24, 12)), ground + 15);
    EXPECT_GT(brightness(arena, QRect(150, 215, 24, 12)), ground + 15);
    // Smooth scaling to one pixel gives the picture's overall colour, which must have red above
    // green above blue.
    const QColor mean =
        arena.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
    EXPECT_GT(mean.red(), mean.green());
    EXPECT_GT(mean.green(), mean.blue());
}

TEST(CloseCross, IsABrightGreenXOnBlack) {
    const QImage cross = closeCross();
    // The centre and four points on the diagonals must be bright green, with green above 180 and
    // more than 40 above red.
    for (const QPoint p :
         {QPoint(50, 50), QPoint(30, 30), QPoint(70, 30), QPoint(30, 70), QPoint(70, 70)}) {
        const QColor c = cross.pixelColor(p);
        EXPECT_GT(c.green(), 180) << p.x() << "," << p.y();
        EXPECT_GT(c.green(), c.red() + 40) << p.x() << "," << p.y();
    }
    // Points near the edges and corners, off both bars, must be pure black.
    for (const QPoint p :
         {QPoint(2, 2), QPoint(50, 5), QPoint(5, 50), QPoint(50, 95), QPoint(97, 97)})
        EXPECT_TRUE(isPureBlack(cross.pixel(p))) << p.x() << "," << p.y();
}

TEST(GameIcon, IsBlackWithAGreenSightAndRedLettering) {
    const QImage icon = gameIcon();
    EXPECT_TRUE(isPureBlack(icon.pixel(0, 0)));
    EXPECT_TRUE(isPureBlack(icon.pixel(31, 31)));
    int green = 0;
    int red = 0;
    // Counts strongly green and strongly red pixels by fixed thresholds across all 1024; each kind
    // needs more than 40.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QColor c = icon.pixelColor(x, y);
            green += c.green() > 150 && c.red() < 120;
            red += c.red() > 150 && c.green() < 90;
        }
    EXPECT_GT(green, 40);
    EXPECT_GT(red, 40);
}

TEST(ScreenPanel, IsADarkScreenInABrassFrame) {
    const QImage panel = screenPanel();
    // The centre sample must be dark, while a point 6 pixels above the bottom edge must have red
    // more than 50 above blue.
    const QColor glass = panel.pixelColor(280, 100);
    EXPECT_LT(glass.lightness(), 90);
    const QColor frame = panel.pixelColor(280, panel.height() - 6);
    EXPECT_GT(frame.red(), frame.blue() + 50) << "brass is yellow-brown";
    EXPECT_TRUE(isPureBlack(panel.pixel(0, 0)));
}

} // namespace
} // namespace dustmire::assets
