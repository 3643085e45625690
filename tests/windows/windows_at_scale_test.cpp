// The selection and fight windows at the screen scale this program runs at (QT_SCALE_FACTOR:
// CTest runs it at 1, 1.5 and 2, and on two screens of scales 1 and 2): each picture as the test
// paints it at that scale, the arena's ground and soldier painted for the scale, a pack's
// opponent with hard edges, and a window moved from one screen's scale to the other's.
#include "game_fixture.h"

#include "assets/assets.h"
#include "assets/built_in.h"
#include "fight/fight.h"
#include "windows/fight_window.h"
#include "windows/selection_window.h"

#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cmath>

namespace dustmire::testing {
namespace {

qreal screenScale() {
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// The screen's pixels of a rectangle given in the window's coordinates, shrunk by one pixel
// on each side: an edge a fractional scale cuts through may round either way.
QRect innerPixels(const QRect& place, qreal ratio) {
    return QRect(
        QPoint(int(std::ceil(place.left() * ratio)) + 1, int(std::ceil(place.top() * ratio)) + 1),
        QPoint(int(std::floor((place.right() + 1) * ratio)) - 2,
               int(std::floor((place.bottom() + 1) * ratio)) - 2));
}

// Colour channels further apart than `tolerance`, counted over the rectangle.
int differing(const QImage& shown, const QImage& painted, const QRect& pixels, int tolerance) {
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = painted.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > tolerance ||
                std::abs(qGreen(a) - qGreen(b)) > tolerance ||
                std::abs(qBlue(a) - qBlue(b)) > tolerance)
                ++count;
        }
    return count;
}

// The window as the screen shows it, in the pixels of a screen of that scale.
QImage shown(QWidget& window, qreal ratio = screenScale()) {
    QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.size(), QSize(int(std::ceil(window.width() * ratio)),
                                  int(std::ceil(window.height() * ratio))));
    return image;
}

// The test's own painting of pictures stretched to their boxes on a black window.
class Painted {
public:
    explicit Painted(QSize windowSize, qreal ratio = screenScale()) {
        m_image = QImage(QSize(int(std::ceil(windowSize.width() * ratio)),
                               int(std::ceil(windowSize.height() * ratio))),
                         QImage::Format_RGB32);
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::black);
    }
    void picture(const QRect& box, const QImage& picture) {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, picture);
    }
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};

class WindowsAtScale : public GameTest {
protected:
    WindowsAtScale() {
        // The pictures for the scale are ready, as the warm-up leaves them before a fight.
        assets::warmUpBuiltInsAt(screenScale());
    }
};

TEST_F(WindowsAtScale, TheSelectionWindowShowsItsCloseCrossAsPaintedAtTheScale) {
    SelectionWindow& window = forms.frmSetMonstr();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage image = shown(window);
    const QRect box = window.findChild<QWidget*>(QStringLiteral("Image1"))->geometry();
    Painted painted(window.size());
    painted.picture(box, assets::paintBuiltIn(assets::BuiltIn::CloseCross));
    const QRect pixels = innerPixels(box, screenScale());
    EXPECT_EQ(differing(image, painted.image(), pixels, 3), 0);
    // The frame around the window is the game green, a whole line of the screen's pixels.
    const int middle = image.height() / 2;
    const int lineAt = int(std::ceil(4 * screenScale()));
    EXPECT_EQ(image.pixel(lineAt, middle), qRgb(0, 255, 0));
}

class FightAtScale : public WindowsAtScale {
protected:
    FightAtScale() {
        // A round opponent in two colours: its edges run at every slant.
        QImage sheet(64 * 4, 80 * 12, QImage::Format_RGB32);
        sheet.fill(Qt::black);
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x) {
                const int dx = x % 64 - 32;
                const int dy = y % 80 - 40;
                if (dx * dx + dy * dy < 26 * 26)
                    sheet.setPixel(x, y, dx * dx + (dy + 10) * (dy + 10) < 36 ? yellow : red);
            }
        sheet.save(folder.path() + QStringLiteral("/alien.bmp"));
        window = &openFight();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    QWidget* control(const char* name) {
        return window->findChild<QWidget*>(QString::fromLatin1(name));
    }

    static constexpr QRgb red = qRgb(220, 30, 30);
    static constexpr QRgb yellow = qRgb(250, 230, 40);
    FightWindow* window = nullptr;
};

// The fight window's pictures that differ from the test's painting of them at that scale, picture
// by picture.
void expectPicturesAsPainted(FightWindow& window, qreal ratio) {
    const QImage image = shown(window, ratio);
    Painted painted(window.size(), ratio);
    const char* names[] = {"imgGun1", "imgGun2", "imgGun3", "imgGun4",
                           "imgGun5", "Image1",  "Image2",  "imgClose"};
    const assets::BuiltIn pictures[] = {assets::BuiltIn::Weapon1,  assets::BuiltIn::Weapon2,
                                        assets::BuiltIn::Weapon3,  assets::BuiltIn::Weapon4,
                                        assets::BuiltIn::Weapon5,  assets::BuiltIn::ScreenPanel,
                                        assets::BuiltIn::GameIcon, assets::BuiltIn::CloseCross};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(names[i]);
        const QRect box = window.findChild<QWidget*>(QString::fromLatin1(names[i]))->geometry();
        painted.picture(box, assets::paintBuiltIn(pictures[i], ratio));
        EXPECT_EQ(differing(image, painted.image(), innerPixels(box, ratio), 3), 0);
    }
}

TEST_F(FightAtScale, ThePicturesAreThoseThePaintingGivesAtTheScale) {
    expectPicturesAsPainted(*window, screenScale());
}

// The arena's pixels (inside its edges) other than the ground and the soldier's frame as the
// test paints them for the scale.
int arenaPixelsOtherThanPainted(QWidget& window, const Fight& fight, qreal ratio = screenScale()) {
    const QImage image = shown(window, ratio);
    const QRect arenaBox = window.findChild<QWidget*>(QStringLiteral("PicArena"))->geometry();
    const Fight::ShownFrame& soldier = fight.myShownFrame();
    EXPECT_TRUE(soldier.shown);
    const QImage ground = assets::paintBuiltIn(assets::BuiltIn::Arena, ratio);
    const QImage sheet = assets::paintBuiltIn(assets::BuiltIn::PlayerSheet, ratio);
    const QSize cell = assets::playerCellAt(ratio);
    const QPoint soldierAt(int(std::floor(soldier.x * ratio)), int(std::floor(soldier.y * ratio)));
    const QPoint origin(int(std::lround(arenaBox.x() * ratio)),
                        int(std::lround(arenaBox.y() * ratio)));
    const QRect pixels = innerPixels(QRect(QPoint(0, 0), arenaBox.size()), ratio);
    int wrong = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            QRgb expected = ground.rect().contains(x, y) ? ground.pixel(x, y) : Fight::arenaColour;
            const QPoint inCell = QPoint(x, y) - soldierAt;
            if (QRect(QPoint(0, 0), cell).contains(inCell)) {
                const QRgb figure = sheet.pixel(soldier.column * cell.width() + inCell.x(),
                                                soldier.row * cell.height() + inCell.y());
                if ((figure & 0xffffff) != 0)
                    expected = figure;
            }
            wrong += image.pixel(origin + QPoint(x, y)) != (expected | 0xff000000);
        }
    return wrong;
}

// The test's own painting: the ground for the scale, teal around it, the soldier's frame from the
// sheet for the scale laid over it where it is not black.
TEST_F(FightAtScale, TheArenaShowsTheGroundAndTheSoldierAsPaintedAtTheScale) {
    EXPECT_EQ(arenaPixelsOtherThanPainted(*window, window->fight()), 0);
}

TEST_F(FightAtScale, AnOpponentKeepsHardEdges) {
    const qreal ratio = screenScale();
    QTest::mouseClick(control("imgGun0"), Qt::LeftButton);
    QTest::mouseClick(control("lblStart"), Qt::LeftButton);
    const FightState& state = window->fight().state();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.alienX < 560; }, 5000));
    // No tick runs between reading the state and taking the picture.
    const QImage image = shown(*window);
    const QImage ground = assets::paintBuiltIn(assets::BuiltIn::Arena, ratio);
    const QImage& arena = window->fight().arena().image();
    const QRect arenaBox = control("PicArena")->geometry();
    const QPoint origin(int(std::lround(arenaBox.x() * ratio)),
                        int(std::lround(arenaBox.y() * ratio)));
    const QRect label = control("lblHealth")->geometry();
    const QRect opponent(state.alienX, state.alienY, 64, 80);

    int spritePixels = 0;
    const int gameRight = std::min(opponent.right(), Fight::arenaWidth - 2);
    for (int y = int(std::ceil(opponent.top() * ratio)); y < (opponent.bottom() + 1) * ratio; ++y)
        for (int x = int(std::ceil(opponent.left() * ratio)); x < (gameRight + 1) * ratio; ++x) {
            const QPoint game(int((x + 0.5) / ratio), int((y + 0.5) / ratio));
            if (label.adjusted(-1, -1, 1, 1).contains(game))
                continue; // the health figure is text over the arena
            const QRgb screen = image.pixel(origin + QPoint(x, y)) | 0xff000000;
            const QRgb drawn = arena.pixel(game) | 0xff000000;
            if (drawn == (red | 0xff000000) || drawn == (yellow | 0xff000000)) {
                // The opponent's pixel covers exactly the screen's pixels whose centres fall
                // in it: the same colour, never a blend with the ground.
                EXPECT_EQ(screen, drawn) << x << "," << y;
                ++spritePixels;
            } else {
                EXPECT_EQ(screen, ground.pixel(x, y) | 0xff000000) << x << "," << y;
            }
        }
    EXPECT_GT(spritePixels, int(1500 * ratio * ratio)) << "the opponent is there";
}

TEST_F(FightAtScale, TheSoldierIsShownAsPaintedAtTheScaleAfterEachChangeOfWeapon) {
    // Each weapon is another frame of the soldier; the screen keeps nothing of the one before,
    // not even where the two frames are the same in the game's pixels.
    for (const char* weapon : {"imgGun3", "imgGun0", "imgGun5", "imgGun1"}) {
        SCOPED_TRACE(weapon);
        QTest::mouseClick(control(weapon), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(arenaPixelsOtherThanPainted(*window, window->fight()), 0);
    }
}

// Moved to a screen of another scale and back (run with two screens: CTest's
// windows_across_screens), the fight window shows its pictures, its ground and its soldier as
// painted for the scale of the screen it is on.
TEST_F(FightAtScale, MovedBetweenScreensOfOtherScalesIsPaintedForEach) {
    QScreen* const first = window->screen();
    QScreen* other = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (!qFuzzyCompare(screen->devicePixelRatio(), first->devicePixelRatio()))
            other = screen;
    if (other == nullptr)
        GTEST_SKIP() << "every screen has the same scale";
    for (QScreen* to : {other, first}) {
        const qreal ratio = to->devicePixelRatio();
        SCOPED_TRACE(ratio);
        assets::warmUpBuiltInsAt(ratio);
        window->windowHandle()->setScreen(to);
        window->move(to->geometry().topLeft() + QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return qFuzzyCompare(window->devicePixelRatioF(), ratio); }, 5000));
        QCoreApplication::processEvents();
        expectPicturesAsPainted(*window, ratio);
        EXPECT_EQ(arenaPixelsOtherThanPainted(*window, window->fight(), ratio), 0);
    }
}

} // namespace
} // namespace dustmire::testing
