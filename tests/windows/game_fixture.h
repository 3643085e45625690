// The game's windows over a small opponent pack, with recording ports.
#pragma once

#include "game_folder.h"
#include "platform/sound.h"
#include "runtime/random.h"
#include "windows/forms.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace dustmire {
class FightWindow;
}

namespace dustmire::testing {

// Remembers every sound; "playing" lasts until the test says it ends. A silent one (no device,
// a missing file) is never playing.
class RecordingSound final : public SoundOutput {
public:
    void play(const QString& fileName) override {
        played << fileName;
        playing = audible;
    }
    bool isPlaying() const override { return playing; }
    qint64 lengthMs() const override { return playing ? length : 0; }
    void prepare(const QStringList& soundsAhead) override {
        ++prepared;
        preparedAhead << soundsAhead;
    }

    QStringList played;
    bool playing = false;
    bool audible = true;
    qint64 length = 60000;
    int prepared = 0;
    QStringList preparedAhead;
};

// The game's windows over a GameFolder; the end of the program and the fatal exit are recorded
// instead of ending the test program.
class GameTest : public ::testing::Test {
protected:
    GameTest();
    ~GameTest() override;

    // Lets deferred deletions (unloaded windows) happen.
    static void settle();

    // Loads the fight window against the pack's first opponent and shows it.
    FightWindow& openFight();
    // Clicks the control of `window` with that object name.
    static void click(QWidget& window, const char* name);

    GameFolder folder;
    RecordingSound sound;
    SeededRandom random{12345};
    Forms forms{sound, random};
    std::vector<int> quits;      // statuses passed to the quit hook
    std::vector<int> fatalExits; // statuses passed to the fatal exit
};

} // namespace dustmire::testing
