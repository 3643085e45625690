// Dragging the borderless windows.
#include "windows/drag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace dustmire {

namespace {

// False when the widget has no native window yet or the window system declines the move; the
// filter then falls back to following the pointer itself.
bool windowSystemMove(QWidget* window) {
    QWindow* handle = window->windowHandle();
    return handle != nullptr && handle->startSystemMove();
}

bool (*g_startSystemMove)(QWidget*) = &windowSystemMove;

} // namespace

void WindowDrag::setSystemMoveForTests(bool (*startSystemMove)(QWidget*)) {
    // Passing null restores the real window-system move.
    g_startSystemMove = startSystemMove != nullptr ? startSystemMove : &windowSystemMove;
}

WindowDrag* WindowDrag::attach(QWidget* surface) {
    return new WindowDrag(surface);
}

// As the surface's child it is deleted with the surface.
WindowDrag::WindowDrag(QWidget* surface) : QObject(surface), m_surface(surface) {
    surface->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_surface)
        return false;
    QWidget* window = m_surface->window();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_following)
            return true; // a second button while following changes nothing
        // When the window system takes the move, no following state is kept; the press is consumed
        // either way.
        if (g_startSystemMove(window))
            return true;
        m_following = true;
        // Grabbing at global (300,200) with the window at (250,180) keeps offset (50,20); the
        // pointer at (310,205) then moves the window to (260,185).
        m_grabOffset = mouse->globalPosition().toPoint() - window->pos();
        return true;
    }
    case QEvent::MouseMove:
        if (m_following) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() == Qt::NoButton) { // the release went elsewhere
                m_following = false;
                return false;
            }
            window->move(mouse->globalPosition().toPoint() - m_grabOffset);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (m_following) {
            // Following ends only when no button is still held: releasing one of two pressed
            // buttons keeps the drag going.
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
                m_following = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace dustmire
