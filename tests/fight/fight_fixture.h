// A fight made in memory for the tests: scripted draws, recorded sounds and messages, small
// synthetic pictures whose every cell has its own colour.
#pragma once

#include "fight/fight.h"
#include "runtime/game_rules.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <cstddef>
#include <vector>

namespace dustmire::test {

// Returns the scripted values in order, then `fallback` for ever. Never allocates.
class ScriptedRandom final : public Random {
public:
    void randomize() override { ++seeds; }
    float next() override {
        ++draws;
        return m_next < m_script.size() ? m_script[m_next++] : fallback;
    }
    void script(std::vector<float> values) {
        m_script = std::move(values);
        m_next = 0;
    }
    bool exhausted() const { return m_next >= m_script.size(); }

    float fallback = 0.0f;
    int seeds = 0;
    int draws = 0;

private:
    std::vector<float> m_script;
    std::size_t m_next = 0;
};

class RecordingSound final : public Sound {
public:
    void play(const QString& fileName) override {
        ++count;
        last = fileName;
    }
    int count = 0;
    QString last;
};

// Records what the message window would show at each request.
class RecordingMessages final : public Messages {
public:
    explicit RecordingMessages(const GameState& game) : m_game(game) {}
    void showMessage() override {
        ++count;
        text = m_game.msgText;
        button = m_game.msgButton;
    }
    int count = 0;
    QString text;
    QString button;

private:
    const GameState& m_game;
};

// The largest float below 1, the highest draw the generator can give.
constexpr float highestDraw = 0.99999994f;

// Colours of the synthetic sheets' cells; never black. The top-left pixel of every cell is black
// (transparent), so that the masked draw shows in the pictures.
QRgb opponentCell(int column, int row);
QRgb playerCell(int column, int row);
QImage makeOpponentSheet(int cellWidth, int cellHeight, int columns, int rows);
QImage makePlayerSheet();
QImage makeArenaPicture(); // a 640 x 284 pattern without black

struct FightFixture : ::testing::Test {
    // The opponent most tests fight: 16 x 80 frames, 4 per row, three wound rows.
    static OpponentData defaultOpponent();

    FightFixture();
    void setUpWith(const OpponentData& opponent, int sheetRows = 3);

    // Chooses a weapon and starts the walk.
    void armAndStart(int16 weapon = 0);
    void press(int16 key, int times = 1);

    // Whether every arena pixel outside the given rectangles equals the background.
    bool arenaEqualsBackgroundOutside(const QRect& a, const QRect& b) const;

    QRect alienPatch() const;
    QRect myPatch() const;

    GameState game;
    ScriptedRandom random;
    RecordingSound sound;
    RecordingMessages messages{game};
    Fight fight;
};

} // namespace dustmire::test
