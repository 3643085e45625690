// The asynchronous WAV player.
#include "platform/sound.h"

#include "runtime/game_files.h"
#include "runtime/run_time_error.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace dustmire {

bool looksLikeWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

WavPlayer::WavPlayer() : m_fallback([] { QApplication::beep(); }) {}

WavPlayer::~WavPlayer() = default; // the effects are children of this object

QSoundEffect* WavPlayer::effectFor(const QString& path) {
    if (QSoundEffect* effect = m_effects.value(path))
        return effect;
    auto* effect = new QSoundEffect(this);
    // A file that turns out undecodable once loaded is announced like a missing one.
    QObject::connect(effect, &QSoundEffect::statusChanged, this, [this, effect] {
        if (effect->status() == QSoundEffect::Error && effect == m_current && m_fallback)
            m_fallback();
    });
    effect->setSource(QUrl::fromLocalFile(path));
    m_effects.insert(path, effect);
    return effect;
}

void WavPlayer::play(const QString& fileName) {
    if (m_current)
        m_current->stop();
    m_current = nullptr;

    QString path;
    try {
        path = resolveGameFile(fileName);
    } catch (const RunTimeError&) {
        path.clear();
    }
    if (path.isEmpty() || !looksLikeWav(path)) {
        if (m_fallback)
            m_fallback();
        return;
    }
    if (QMediaDevices::audioOutputs().isEmpty())
        return; // no audio device or no sound server: the game goes on in silence
    QSoundEffect* effect = effectFor(path);
    m_current = effect;
    if (effect->status() == QSoundEffect::Error) {
        if (m_fallback)
            m_fallback();
        return;
    }
    effect->play(); // queued until loaded when still loading
}

bool WavPlayer::isPlaying() const {
    if (!m_current)
        return false;
    return m_current->isPlaying() || m_current->status() == QSoundEffect::Loading;
}

} // namespace dustmire
