// A picture box on screen: shows a surface's image and repaints only the rectangles it is told.
#pragma once

#include "pixels/surface.h"

#include <QWidget>

#include <functional>

namespace dustmire {

class SurfaceView : public QWidget {
public:
    SurfaceView(QWidget* parent, QRect place, const Surface& surface);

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
    const Surface& m_surface;
    int m_pointerStyle = 0;
    std::function<void(float, float)> m_onMouseMove;
};

} // namespace dustmire
