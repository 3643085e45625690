// A picture box on screen: shows a surface's image and repaints only the rectangles it is told.
#pragma once

#include "assets/built_in.h"
#include "pixels/surface.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

namespace dustmire {

class SurfaceView : public QWidget {
public:
    SurfaceView(QWidget* parent, QRect place, const Surface& surface);

    // How the surface is shown on a screen whose scale is not 1 (arena_at_scale.h): `plain` is
    // the surface before any figure, whose top-left is the built-in `plainPicture`; a figure
    // drawn from the built-in sheet `figureSheetPicture` (`figureSheet` in game pixels, cells of
    // `figureCell`) is told by `figureAt`, which gives where its frame was last drawn and the
    // frame's column and row, or nothing while it is not shown. Without this, or until the
    // pictures for the scale are painted, the surface is shown enlarged pixel for pixel.
    struct FigurePlace {
        QPoint at;
        int column = 0;
        int row = 0;
        bool operator==(const FigurePlace&) const = default;
    };
    struct AtScale {
        const Surface* plain = nullptr;
        assets::BuiltIn plainPicture{};
        const Surface* figureSheet = nullptr;
        assets::BuiltIn figureSheetPicture{};
        QSize figureCell;
        std::function<QSize(qreal)> figureCellAt;
        std::function<std::optional<FigurePlace>()> figureAt;
    };
    void showAtScale(AtScale look);
    // The picture shown at the screen's scale, as last worked out (null at 1; for tests).
    const QImage& shownAtScale() const { return m_display; }

    // The surface's pixels inside `rect` may have changed: those that did (against what the
    // view was last told) are repainted, and at a scale worked out anew. Anything else repainted
    // (the view uncovered, a label moved over it) is shown from the picture at the scale as last
    // worked out. A figure restored over its old place changes far fewer pixels than the patch
    // restored: only those reach the screen.
    void surfaceChanged(QRect rect);

    // Mouse moves over the view, in its pixels; also while no button is held.
    void onMouseMove(std::function<void(float x, float y)> handler);
    // Pointer style 2 is the cross-hair, anything else the default arrow.
    void setPointerStyle(int style);
    int pointerStyle() const { return m_pointerStyle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The game pixels the figure painted for the scale may cover at `place`.
    QRect figureArea(const FigurePlace& place) const;
    // The smallest rectangle holding the pixels of `rect` that differ from m_told, which
    // takes them.
    QRect differingPixels(QRect rect);
    // Paints the region from the picture at the screen's scale; false when it cannot yet.
    bool paintAtScale(QPainter& painter, const QRegion& region);

    const Surface& m_surface;
    std::optional<AtScale> m_atScale;
    QImage m_display;  // the surface at the screen's scale
    QRegion m_changed; // of the surface, since m_display was last worked out there
    QImage m_told;     // the surface as of the last change told
    std::optional<FigurePlace> m_figureWorkedOut; // the figure as m_display shows it
    qint64 m_displayPlainKey = 0;
    qint64 m_displaySheetKey = 0;
    int m_pointerStyle = 0;
    std::function<void(float, float)> m_onMouseMove;
};

} // namespace dustmire
