// A small opponent pack in a temporary folder, the game's windows over it, and recording ports.
#pragma once

#include "presentation/sound.h"
#include "runtime/random.h"
#include "shell/forms.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace dustmire::testing {

// Remembers every sound; "playing" lasts until the test says it ends.
class RecordingSound final : public SoundOutput {
public:
    void play(const QString& fileName) override {
        played << fileName;
        playing = true;
    }
    bool isPlaying() const override { return playing; }

    QStringList played;
    bool playing = false;
};

// The current folder for one test: a catalogue of two opponents ("Чужой" in row 0 with the data
// file alien1.txt, "Монстр" in row 1 with monstr2.txt), their data files and sprite sheets.
class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    void write(const QString& name, const QByteArray& bytes) const;
    void remove(const QString& name) const;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The game's windows over a GameFolder; the end of the program and the fatal exit are recorded
// instead of ending the test program.
class GameTest : public ::testing::Test {
protected:
    GameTest();
    ~GameTest() override;

    // Lets deferred deletions (unloaded windows) happen.
    static void settle();

    GameFolder folder;
    RecordingSound sound;
    SeededRandom random{12345};
    Forms forms{sound, random};
    std::vector<int> quits;      // statuses passed to the quit hook
    std::vector<int> fatalExits; // statuses passed to the fatal exit
};

} // namespace dustmire::testing
