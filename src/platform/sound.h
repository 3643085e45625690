// The WAV player behind the fight's Sound port: the header is judged here, the decoding and the
// output live in the sound module, loaded only when the game first needs sound.
#pragma once

#include "game/ports.h"
#include "packfiles/wav_header.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>

class QLibrary;

namespace dustmire {

namespace audio {
class SoundModule;
}

// A Sound that can also say whether it is still playing and for how long, so that the end of
// the game can let the last sound finish, and that can be readied before the first sound.
class SoundOutput : public Sound {
public:
    // True while a sound is playing.
    virtual bool isPlaying() const = 0;
    // The length of the sound started last, in milliseconds; 0 when it gave silence or a beep.
    virtual qint64 lengthMs() const = 0;
    // Gets the output ready in the background and decodes the sounds named, so that the first
    // of them starts at once.
    virtual void prepare(const QStringList& soundsAhead) { (void)soundsAhead; }
};

// Plays WAV files named as the game's data name them (packfiles/game_files), without blocking.
// A new sound stops the one playing; the same sound again starts from its beginning. A file
// that judgeSound (packfiles/wav_header) refuses gives the system's default sound instead:
// missing, no WAV file, of a codec the game does not play, over the limits, or read otherwise
// by the module's decoder than by the header check. The module decodes the judged bytes from
// the descriptor they were judged on. Without the sound module, an audio device or a sound
// server the game is silent.
class WavPlayer final : public SoundOutput {
public:
    // The module's file name, and where the game looks for it: beside its own binary (the
    // build tree), then where the install rules put it.
    static QString moduleFileName();
    static QStringList defaultModuleFolders();

    explicit WavPlayer(QStringList moduleFolders = defaultModuleFolders());
    ~WavPlayer() override;
    WavPlayer(const WavPlayer&) = delete;
    WavPlayer& operator=(const WavPlayer&) = delete;

    void play(const QString& fileName) override;
    bool isPlaying() const override;
    qint64 lengthMs() const override { return m_lengthMs; }
    // Loads the module, opens the output stream and decodes the sounds named on another thread.
    void prepare(const QStringList& soundsAhead = {}) override;

    // True once the module is loaded and has an output stream open.
    bool hasOutput();
    // How a bad file is announced; QApplication::beep by default.
    void setFallback(std::function<void()> fallback) { m_fallback = std::move(fallback); }

private:
    struct Loaded;
    static std::shared_ptr<Loaded> load(const QStringList& folders, const QStringList& soundsAhead);
    // Finds the file and judges it, with the module's decoder when there is one.
    static SoundJudgement judge(const QString& fileName, audio::SoundModule* module);
    // The module, waiting for its loading when it has begun; null when it could not be loaded.
    audio::SoundModule* module();
    void beep();

    QStringList m_moduleFolders;
    std::future<std::shared_ptr<Loaded>> m_loading;
    std::shared_ptr<Loaded> m_loaded;
    std::function<void()> m_fallback;
    qint64 m_lengthMs = 0;
};

} // namespace dustmire
