// What a tick of the walking opponent repaints: only the arena, where its picture changed, and
// the health figure that follows the opponent; no other control of the fight window.
#include "game_fixture.h"

#include "windows/fight_window.h"

#include <QPaintEvent>
#include <QTest>

#include <functional>
#include <map>
#include <vector>

namespace dustmire::testing {
namespace {

// Every paint event any control of a window gets: its name and the region painted.
class PaintRecorder : public QObject {
public:
    struct Paint {
        QString name;
        QRegion region;
    };

    explicit PaintRecorder(QWidget& window) {
        for (QWidget* child : window.findChildren<QWidget*>())
            child->installEventFilter(this);
        window.installEventFilter(this);
    }

    std::vector<Paint> paints;
    std::function<void()> onArenaPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            paints.push_back({watched->objectName(), static_cast<QPaintEvent*>(event)->region()});
            if (watched->objectName() == QStringLiteral("PicArena") && onArenaPaint)
                onArenaPaint();
        }
        return false;
    }
};

class FightRepaints : public GameTest {
protected:
    FightRepaints() {
        forms.game().opponentFile = QStringLiteral("alien1.txt");
        window = &forms.frmFight();
        window->showModeless();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    QWidget* control(const char* name) {
        auto* found = window->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    FightWindow* window = nullptr;
};

TEST_F(FightRepaints, ATickRepaintsTheOpponentsOldAndNewPlaceAndTheHealthFigureOnly) {
    QTest::mouseClick(control("imgGun3"), Qt::LeftButton);
    QTest::mouseClick(control("lblStart"), Qt::LeftButton);
    const FightState& state = window->fight().state();
    const int startX = state.alienX;
    // The start itself repaints the message, the weapons and the rest; what follows is ticks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.alienX < startX; }, 5000));
    QTest::qWait(50);

    const QSize figure(forms.game().alienW, forms.game().alienH);
    QWidget* health = control("lblHealth");
    // What the screen showed at the previous paint of the arena, and at this one.
    QRect figureBefore(QPoint(state.alienX, state.alienY), figure);
    QRect healthBefore = health->geometry();
    std::vector<QString> outside;
    int arenaPaints = 0;
    PaintRecorder recorder(*window);
    recorder.onArenaPaint = [&] {
        ++arenaPaints;
        const QRect figureNow(QPoint(state.alienX, state.alienY), figure);
        const QRect healthNow = health->geometry();
        // Two ticks may come to one paint: the figure's place between them, which may have
        // turned at the edge, lies within both's rows widened by a step.
        const QRegion changed = QRegion(figureBefore.united(figureNow).adjusted(0, -4, 0, 4)) +
                                healthBefore + healthNow;
        const QRegion painted = recorder.paints.back().region;
        if (!(painted - changed).isEmpty()) {
            const QRect extra = (painted - changed).boundingRect();
            outside.push_back(QStringLiteral("%1,%2 %3x%4")
                                  .arg(extra.x())
                                  .arg(extra.y())
                                  .arg(extra.width())
                                  .arg(extra.height()));
        }
        figureBefore = figureNow;
        healthBefore = healthNow;
    };
    const int from = state.alienX;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state.alienX <= from - 20 && arenaPaints >= 5; }, 5000))
        << arenaPaints << " paints of the arena";

    std::map<QString, int> paintsBy;
    for (const PaintRecorder::Paint& paint : recorder.paints)
        ++paintsBy[paint.name];
    paintsBy.erase(QStringLiteral("PicArena"));
    paintsBy.erase(QStringLiteral("lblHealth"));
    for (const auto& [name, count] : paintsBy)
        ADD_FAILURE() << name.toStdString() << " repainted " << count << " times, unchanged";
    EXPECT_TRUE(outside.empty()) << "the arena repainted beyond what changed, e.g. at "
                                 << outside.front().toStdString() << " (of " << outside.size()
                                 << " paints)";
}

} // namespace
} // namespace dustmire::testing
