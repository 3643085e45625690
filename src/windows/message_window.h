// The game's own message window: a text, an "Ok" button, and the death message's end.
#pragma once

#include <QWidget>

namespace dustmire {

class WindowHost;
class LabelControl;

class MessageWindow : public QWidget {
public:
    static constexpr int width = 274;
    static constexpr int height = 366;

    explicit MessageWindow(WindowHost& forms);

    // Load handler: the text label takes msgText.
    void Form_Load();
    // Shows the window modeless and brings it to the front.
    void showModeless();
    // The button: "End" (exactly) plays "end.wav" and ends the game; anything else closes.
    void Label2_Click();

    QString text() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WindowHost& m_forms;
    LabelControl* m_label1 = nullptr;
};

} // namespace dustmire
