// Dragging the borderless windows by their title labels and surfaces.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace dustmire {

// Watches the presses on one drag surface. A press of any mouse button moves the whole window
// with the window system's own move, as a press on a title bar would; where the window system
// offers none (no window manager, some Wayland compositors), the window follows the pointer
// until the button is released.
class WindowDrag : public QObject {
public:
    // Installs itself on `surface` (and becomes its child). The surface must take the mouse.
    static WindowDrag* attach(QWidget* surface);

    // The window system's move; replaceable so that tests can take the manual path or check the
    // system one. Returns true when the window system runs the move.
    static void setSystemMoveForTests(bool (*startSystemMove)(QWidget* window));

    bool isFollowingPointer() const { return m_following; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowDrag(QWidget* surface);

    QPointer<QWidget> m_surface;
    bool m_following = false;
    QPoint m_grabOffset; // pointer position minus window position when the drag began
};

} // namespace dustmire
