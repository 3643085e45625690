// The WAV player behind the fight's Sound port: the header is judged here, the decoding and the
// output live in the sound module, loaded only when the game first needs sound.
#pragma once

#include "game/ports.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <optional>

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

// Plays WAV files named as the game's data name them (runtime/game_files), without blocking.
// A new sound stops the one playing; the same sound again starts from its beginning. A file
// that is missing, no WAV file, of a codec the module cannot decode, or over the limits of
// runtime/wav_header gives the system's default sound instead; only its header is read to
// decide. Without the sound module, an audio device or a sound server the game is silent.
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
    // A sound the game will play: where it is and how many frames to decode at most.
    struct Playable {
        QByteArray path;
        qint64 maxFrames = 0;
        qint64 lengthMs = 0;
    };
    // Finds the file and judges its header; nothing when it gives the beep instead.
    static std::optional<Playable> judge(const QString& fileName);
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
