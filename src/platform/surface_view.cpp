// A picture box on screen.
#include "platform/surface_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace dustmire {

SurfaceView::SurfaceView(QWidget* parent, QRect place, const Surface& surface)
    : QWidget(parent), m_surface(surface) {
    setGeometry(place);
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel comes from the surface
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
}

void SurfaceView::onMouseMove(std::function<void(float, float)> handler) {
    m_onMouseMove = std::move(handler);
    setMouseTracking(static_cast<bool>(m_onMouseMove));
}

void SurfaceView::setPointerStyle(int style) {
    if (style == m_pointerStyle)
        return;
    m_pointerStyle = style;
    setCursor(style == 2 ? Qt::CrossCursor : Qt::ArrowCursor);
}

void SurfaceView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QImage& image = m_surface.image();
    for (const QRect& rect : event->region()) {
        const QRect inside = rect & image.rect();
        if (inside != rect)
            painter.fillRect(rect, Qt::black); // beyond a surface smaller than the box
        if (!inside.isEmpty())
            painter.drawImage(inside.topLeft(), image, inside);
    }
}

void SurfaceView::mouseMoveEvent(QMouseEvent* event) {
    if (m_onMouseMove) {
        const QPointF at = event->position();
        m_onMouseMove(static_cast<float>(at.x()), static_cast<float>(at.y()));
    }
}

void SurfaceView::keyPressEvent(QKeyEvent* event) {
    // The window's key handler has had the key already; the picture box uses none itself.
    event->accept();
}

} // namespace dustmire
