// The game's own message window.
#include "windows/message_window.h"

#include "platform/controls.h"
#include "runtime/game_rules.h"
#include "windows/drag.h"
#include "windows/event_guard.h"
#include "windows/window_host.h"

#include <QCloseEvent>

namespace dustmire {

MessageWindow::MessageWindow(WindowHost& forms) : m_forms(forms) {
    setUpForm(*this, {width, height});
    setObjectName(QStringLiteral("frmMessage"));

    // Created from the bottom of the drawing order up: later siblings lie over earlier ones.
    m_label1 = new LabelControl(this, {24, 24, 237, 285}, QStringLiteral("text"),
                                gameFont(Face::SansSerif, 13), LabelControl::Align::Centre);
    m_label1->setObjectName(QStringLiteral("Label1"));
    auto* shape1 = new ShapeControl(this, {8, 8, 261, 349});
    shape1->setObjectName(QStringLiteral("Shape1"));
    auto* shape2 = new ShapeControl(this, {100, 316, 77, 29});
    shape2->setObjectName(QStringLiteral("Shape2"));
    auto* label2 = new LabelControl(this, {100, 320, 77, 29}, QStringLiteral("Ok"),
                                    gameFont(Face::SansSerif, 16), LabelControl::Align::Centre);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->onClick([this] { guarded([this] { Label2_Click(); }); });

    // A press on the window's surface or on the text moves the window.
    WindowDrag::attach(this);
    m_label1->takeMouse();
    WindowDrag::attach(m_label1);
}

void MessageWindow::Form_Load() {
    m_label1->setText(m_forms.game().msgText);
}

void MessageWindow::showModeless() {
    show();
    raise();
    activateWindow();
}

void MessageWindow::Label2_Click() {
    const QString button = m_forms.game().msgButton;
    if (button == QStringLiteral("End")) {
        m_forms.endAfterSound(QString::fromLatin1(endSoundFileName));
        return;
    }
    m_forms.unloadMessage();
}

QString MessageWindow::text() const {
    return m_label1->text();
}

void MessageWindow::closeEvent(QCloseEvent* event) {
    // Closed by the window system's own means: unloaded, like the button would.
    event->accept();
    m_forms.closedBySystem(this);
}

} // namespace dustmire
