// A picture box at the screen's scale, told of its surface's changes piece by piece as the
// fight's ticks tell it, shows what a new box over the same surface shows, whatever else
// repaints it meanwhile (a label moving over it, a change undone before it was painted).
#include "assets/built_in.h"
#include "pixels/surface.h"
#include "platform/surface_view.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace dustmire::testing {
namespace {

constexpr QRgb red = qRgb(220, 30, 30);
constexpr QRgb yellow = qRgb(240, 220, 0);

// A box over `surface` on a window of its own, shown at the ground painted for the scale.
class ShownSurface {
public:
    ShownSurface(const Surface& surface, const Surface& plain) {
        m_window.resize(surface.width() + 20, surface.height() + 20);
        view = new SurfaceView(&m_window, {10, 10, surface.width(), surface.height()}, surface);
        view->showAtScale({&plain, assets::BuiltIn::Arena, nullptr, {}, {}, {}, {}});
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }
    QImage picture() const { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    SurfaceView* view = nullptr;

private:
    QWidget m_window;
};

void fill(Surface& surface, const QRect& rect, QRgb colour) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            surface.image().setPixel(x, y, colour);
}

TEST(SurfaceViewAtScale, ToldOfItsChangesPieceByPieceItShowsWhatANewViewShows) {
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    assets::warmUpBuiltInsAt(ratio); // the ground for the scale ready, as before a fight
    const Surface plain(assets::builtIn(assets::BuiltIn::Arena));
    Surface arena(plain.image().copy());
    ShownSurface shown(arena, plain);
    // A translucent control over the box, as the health figure follows the opponent.
    auto* over = new QWidget(shown.view);
    over->setAttribute(Qt::WA_TranslucentBackground);
    over->setGeometry(0, 0, 81, 21);
    over->show();
    (void)shown.picture();

    // A figure walking left three pixels a tick, its old place restored from the plain ground
    // and told as a patch larger than the figure; at every other tick a flash of yellow drawn
    // and taken back before the box is painted; once a patch told with nothing changed.
    QRect figure(400, 120, 64, 80);
    for (int tick = 0; tick < 12; ++tick) {
        SCOPED_TRACE(tick);
        copyRect(arena, figure.x(), figure.y(), figure.width(), figure.height(), plain, figure.x(),
                 figure.y());
        const QRect patch = figure.adjusted(0, 0, 25, 25);
        shown.view->surfaceChanged(patch);
        figure.translate(-3, tick % 3 == 0 ? 4 : 0);
        fill(arena, figure, red);
        shown.view->surfaceChanged(figure);
        if (tick % 2 == 0) {
            const QRect flash(figure.left() - 30, figure.top(), 10, 10);
            fill(arena, flash, yellow);
            shown.view->surfaceChanged(flash);
            copyRect(arena, flash.x(), flash.y(), flash.width(), flash.height(), plain, flash.x(),
                     flash.y());
            shown.view->surfaceChanged(flash);
        }
        if (tick == 5)
            shown.view->surfaceChanged({10, 10, 50, 50});
        over->move(figure.bottomRight() + QPoint(1, 1));
        QCoreApplication::processEvents();
    }
    over->hide();
    QCoreApplication::processEvents();

    const ShownSurface fresh(arena, plain);
    const QImage expected = fresh.picture();
    const QImage actual = shown.picture();
    ASSERT_EQ(actual.size(), expected.size());
    int wrong = 0;
    QRect where;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                ++wrong;
                where |= QRect(x, y, 1, 1);
            }
    EXPECT_EQ(wrong, 0) << "within " << where.x() << "," << where.y() << " " << where.width() << "x"
                        << where.height();
}

} // namespace
} // namespace dustmire::testing
