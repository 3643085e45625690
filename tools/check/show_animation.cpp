// Films an opponent with the fight engine itself: the handlers the fight window calls, in the
// order its timers would call them, and the arena after each.
#include "check/show_animation.h"
#include "runtime/game_rules.h"

#include "check/show_sheet.h"

#include <algorithm>
#include <array>
#include <limits>

namespace dustmire {

float FilmRandom::next() {
    if (steady)
        return 0.0f;
    // 24 bits of the engine: a float in [0, 1), never 1.
    return static_cast<float>(m_engine() % (1u << 24)) / static_cast<float>(1u << 24);
}

namespace {

class Silence final : public Sound {
public:
    void play(const QString&) override {}
};

class NoMessages final : public Messages {
public:
    void showMessage() override {}
};

constexpr int fightEndX = 80;      // the walk ends when the opponent passes this
constexpr int hitSceneX = 440;     // where the opponent stands when the hits begin
constexpr int hitSceneLeast = 200; // closer than this to the player, the scene starts again,
constexpr int hitSceneMost = 520;  // and so when the hits have pushed it back past this
constexpr int mostEvents = 200000; // a bound on the handlers one film calls

// The fight's three timers on a clock of the film's own: a timer whose interval changes starts
// again from that moment, as the fight window's timers do; one that keeps it fires every interval.
class FightClock {
public:
    FightClock(Fight& fight, const FrameSink& sink) : m_fight(fight), m_sink(sink) {}

    // Takes in the intervals the last handler left.
    void sync() {
        for (size_t i = 0; i < timerCount; ++i) {
            const int interval = intervalOf(i);
            if (interval != m_seen[i]) {
                m_seen[i] = interval;
                m_due[i] = interval > 0 ? now + interval : -1;
            }
        }
    }

    // Runs every tick due up to `limit` (inclusive), or until `done` holds after one.
    template <class Done> void runUntil(qint64 limit, Done done) {
        while (m_events < mostEvents) {
            qint64 next = -1;
            for (const qint64 due : m_due)
                if (due >= 0 && (next < 0 || due < next))
                    next = due;
            if (next < 0 || next > limit)
                return;
            now = next;
            for (size_t i = 0; i < timerCount; ++i) {
                if (m_due[i] != now)
                    continue;
                ++m_events;
                fire(i);
                if (intervalOf(i) == m_seen[i] && m_seen[i] > 0)
                    m_due[i] = now + m_seen[i];
                sync();
            }
            capture();
            if (done())
                return;
        }
    }

    // Takes the arena as it is now. Frames closer than the shortest frame are shown as one: the
    // later picture from the earlier moment.
    void capture() {
        if (!filming)
            return;
        const int at = filmTime();
        if (m_pending && at - m_pendingMs < shortestFrameMs) {
            m_pendingImage = m_fight.arena().image();
            return;
        }
        flush();
        m_pendingImage = m_fight.arena().image();
        m_pendingMs = at;
        m_pending = true;
    }
    void flush() {
        if (m_pending)
            m_sink(m_pendingImage, m_pendingMs);
        m_pending = false;
    }
    int filmTime() const { return static_cast<int>(now - cut); }
    bool running() const { return m_due[0] >= 0 || m_due[1] >= 0 || m_due[2] >= 0; }
    int alienTicks = 0;

    qint64 now = 0;
    qint64 cut = 0; // clock time left out of the film
    bool filming = true;

private:
    static constexpr size_t timerCount = 3;
    int intervalOf(size_t i) const {
        const FightState& s = m_fight.state();
        return i == 0 ? s.tmrAlien : i == 1 ? s.tmrMy : s.tmrPopadan;
    }
    void fire(size_t i) {
        if (i == 0) {
            ++alienTicks;
            m_fight.tmrAlien_Timer();
        } else if (i == 1) {
            m_fight.tmrMy_Timer();
        } else {
            m_fight.tmrPopadan_Timer();
        }
    }

    Fight& m_fight;
    const FrameSink& m_sink;
    std::array<int, timerCount> m_seen{};
    std::array<qint64, timerCount> m_due{-1, -1, -1};
    int m_events = 0;
    QImage m_pendingImage;
    int m_pendingMs = 0;
    bool m_pending = false;
};

} // namespace

FilmSummary filmOpponent(const OpponentData& data, const Surface& sheet, const FightPictures& arena,
                         const FrameSink& sink) {
    GameState game;
    FilmRandom random;
    Silence sound;
    NoMessages messages;
    Fight fight(game, random, sound, messages, arena);
    // Without the runs of the sheet's cells: the fight then draws every frame with the masked
    // copy, the same pixels, and a sheet of a million tiny cells costs no memory for them.
    fight.setUp(data, sheet, SheetRuns());
    FightState& s = fight.state();
    FightClock clock(fight, sink);
    FilmSummary summary;

    // The walk, from the start to the player.
    fight.imgGun_Click(filmWeapon);
    fight.lblStart_Click();
    clock.sync();
    clock.capture();
    clock.runUntil(std::numeric_limits<qint64>::max(), [&] { return s.tmrAlien == 0; });
    summary.walkTicks = clock.alienTicks;
    summary.walkEndMs = clock.filmTime();
    const int pauseEnd = summary.walkEndMs + filmPauseMs;

    // The hits: the opponent walks again, straight, and each shot lands.
    random.steady = true;
    const SheetGrid grid = sheetGrid(data, sheet);
    const int rows = grid.rows();
    std::vector<int> hitRows;
    for (int row = 1; row < rows && row <= filmMostHits; ++row)
        hitRows.push_back(row);
    if (hitRows.empty())
        hitRows.push_back(0);
    summary.rowsCut = rows - 1 > filmMostHits;

    // Starts the scene again, unseen: the opponent walks in to the middle of the arena and the
    // player stands level with it.
    const auto enterScene = [&] {
        const int shownUntil = clock.filmTime();
        clock.filming = false;
        s.alienDY = 0; // straight on: every shot lands
        fight.lblStart_Click();
        clock.sync();
        clock.runUntil(std::numeric_limits<qint64>::max(),
                       [&] { return s.alienX <= hitSceneX || s.tmrAlien == 0; });
        while (s.myY > s.alienY)
            fight.Form_KeyDown(keyUp, 0);
        while (s.myY < s.alienY)
            fight.Form_KeyDown(keyDown, 0);
        clock.sync();
        clock.cut = clock.now - shownUntil;
        clock.filming = true;
    };
    clock.now = clock.now + (pauseEnd - summary.walkEndMs);
    enterScene();
    clock.capture();
    for (const int row : hitRows) {
        if (s.alienX < hitSceneLeast || s.alienX > hitSceneMost || s.tmrAlien == 0) {
            enterScene();
            clock.capture();
        }
        const qint64 hitAt = clock.now;
        fight.Form_KeyDown(keySpace, 0);
        // The hit as the fight makes it, with the wound row this hit is to show.
        s.alienWound = static_cast<int16>(row);
        s.alienHealth = static_cast<int16>(std::max(data.health - 12 * row, -32768));
        clock.sync();
        clock.capture();
        summary.hitMs.push_back(clock.filmTime());
        summary.hitRows.push_back(row);
        clock.runUntil(hitAt + filmHitSpacingMs - 1, [] { return false; });
        clock.now = hitAt + filmHitSpacingMs;
    }
    clock.flush();
    summary.endMs = clock.filmTime() + filmPauseMs;
    return summary;
}

} // namespace dustmire
