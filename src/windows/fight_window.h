// The fight window: builds the controls, forwards their events to the fight, mirrors its state.
#pragma once

#include "fight/fight.h"
#include "platform/interval_timer.h"

#include <QFont>
#include <QWidget>

#include <array>
#include <vector>

class QPlainTextEdit;

namespace dustmire {

class WindowHost;
class ImageControl;
class LabelControl;
class SurfaceView;

class FightWindow : public QWidget {
public:
    static constexpr int width = 725;
    static constexpr int height = 541;

    explicit FightWindow(WindowHost& forms);
    ~FightWindow() override;

    // Load handler: the fight's set-up from the chosen opponent's data file.
    void Form_Load();
    // Work the window's first showing would otherwise do, done ahead while another window idles:
    // the built-in pictures are copied out on a worker thread; the fonts are matched and opened on
    // this one, and stay ready as long as the returned fonts live.
    static void warmUpPictures();
    static std::vector<QFont> warmUpFonts();
    void showModeless();

    // The title label Label2.
    void setTitle(const QString& title);
    QString title() const;

    // The information picture: shows the note about the game's makers.
    void Image2_Click();

    const Fight& fight() const { return m_fight; }
    Fight& fight() { return m_fight; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closed by the window system's own means: unloaded, like the game's own ways out do.
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    // Runs one of the fight's handlers inside the guard, then shows what it changed.
    template <class Handler> void handle(Handler&& handler);
    void mirror();

    WindowHost& m_forms;
    FightPictures m_pictures;
    Fight m_fight;

    SurfaceView* m_picArena = nullptr;
    LabelControl* m_lblHealth = nullptr;
    LabelControl* m_lblMessage = nullptr;
    LabelControl* m_label2 = nullptr;
    QPlainTextEdit* m_txtInfoGun = nullptr;
    std::array<ImageControl*, 6> m_imgGun{};
    QString m_shownInfo;
    bool m_painted = false;

    IntervalTimer m_tmrAlien;
    IntervalTimer m_tmrMy;
    IntervalTimer m_tmrPopadan;
};

} // namespace dustmire
