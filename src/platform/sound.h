// The asynchronous WAV player behind the fight's Sound port.
#pragma once

#include "game/ports.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QSoundEffect;

namespace dustmire {

// A Sound that can also say whether it is still playing, so the end of the game can let the
// last sound finish.
class SoundOutput : public Sound {
public:
    // True while a sound is loading or playing.
    virtual bool isPlaying() const = 0;
};

// Plays WAV files from the current directory without blocking. A new sound stops the one
// playing; the same sound again starts from its beginning. A file that is missing or not a
// WAV file gives the system's default sound instead; without an audio device the game is
// simply silent.
class WavPlayer final : public QObject, public SoundOutput {
public:
    WavPlayer();
    ~WavPlayer() override;

    void play(const QString& fileName) override;
    bool isPlaying() const override;

    // How a missing or unreadable file is announced; QApplication::beep by default.
    void setFallback(std::function<void()> fallback) { m_fallback = std::move(fallback); }

private:
    QSoundEffect* effectFor(const QString& path);

    QHash<QString, QSoundEffect*> m_effects; // one loaded effect per file, owned by this object
    QPointer<QSoundEffect> m_current;
    std::function<void()> m_fallback;
};

// True when the file starts as a RIFF WAVE file does.
bool looksLikeWav(const QString& path);

} // namespace dustmire
