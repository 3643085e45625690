// The WAV player: the header is judged here, the sound module decodes and plays.
#include "platform/sound.h"

#include "audio/sound_module.h"
#include "runtime/trace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>

#include <algorithm>

namespace dustmire {

struct WavPlayer::Loaded {
    std::unique_ptr<QLibrary> library; // never unloaded: the module's code may still run
    std::unique_ptr<audio::SoundModule> module;
};

std::shared_ptr<WavPlayer::Loaded> WavPlayer::load(const QStringList& folders,
                                                   const QStringList& soundsAhead) {
    auto loaded = std::make_shared<Loaded>();
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(WavPlayer::moduleFileName());
        if (!QFile::exists(path))
            continue;
        auto library = std::make_unique<QLibrary>(path);
        const auto entry =
            reinterpret_cast<DustmireSoundModuleEntry>(library->resolve(audio::soundModuleEntry));
        if (!entry)
            continue;
        loaded->module.reset(entry(audio::soundModuleVersion));
        if (loaded->module) {
            loaded->library = std::move(library);
            break;
        }
    }
    // Still on the loading thread, before the player sees the module: decoded now, the first
    // play of these needs no decoding on the user-interface thread.
    if (loaded->module && loaded->module->hasOutput()) {
        for (const QString& name : soundsAhead) {
            const SoundJudgement sound = judge(name, loaded->module.get());
            if (!sound.plays())
                traceMark("sound refused ahead");
            else if (loaded->module->decodeAhead(sound.path.native.constData(),
                                                 judgedWav(sound.header, sound.file->handle())))
                traceMark("sound decoded ahead");
            else
                traceMark("sound not decoded ahead");
        }
    }
    return loaded;
}

QString WavPlayer::moduleFileName() {
    return QStringLiteral("libdustmire-sound.so");
}

QStringList WavPlayer::defaultModuleFolders() {
    const QString binary = QCoreApplication::applicationDirPath();
    return {binary, QDir(binary).filePath(QStringLiteral(DUSTMIRE_SOUND_MODULE_FROM_BIN))};
}

WavPlayer::WavPlayer(QStringList moduleFolders)
    : m_moduleFolders(std::move(moduleFolders)), m_fallback([] { QApplication::beep(); }) {}

WavPlayer::~WavPlayer() {
    if (m_loading.valid())
        m_loading.wait();
}

void WavPlayer::prepare(const QStringList& soundsAhead) {
    if (m_loaded || m_loading.valid())
        return;
    m_loading = std::async(std::launch::async, &WavPlayer::load, m_moduleFolders, soundsAhead);
}

audio::SoundModule* WavPlayer::module() {
    if (!m_loaded) {
        prepare();
        m_loaded = m_loading.get();
    }
    return m_loaded->module.get();
}

bool WavPlayer::hasOutput() {
    audio::SoundModule* output = module();
    return output && output->hasOutput();
}

void WavPlayer::beep() {
    if (m_fallback)
        m_fallback();
}

SoundJudgement WavPlayer::judge(const QString& fileName, audio::SoundModule* module) {
    if (!module)
        return judgeSound(fileName);
    return judgeSound(fileName,
                      [module](const audio::JudgedWav& wav) { return module->read(wav); });
}

void WavPlayer::play(const QString& fileName) {
    m_lengthMs = 0;
    // The module's decoder judges too once it is loaded; a module still loading is waited for
    // only when the header alone would play the file.
    SoundJudgement sound = judge(fileName, m_loaded ? m_loaded->module.get() : nullptr);
    if (sound.plays() && !m_loaded && module())
        sound = judge(fileName, module());
    if (!sound.plays()) {
        // The sound playing stops, as for any new sound; a module not loaded plays nothing.
        if (m_loaded && m_loaded->module)
            m_loaded->module->play(nullptr, {});
        beep();
        return;
    }
    audio::SoundModule* output = module();
    if (!output || !output->hasOutput())
        return; // no module, no device or no sound server: the game goes on in silence
    if (!output->play(sound.path.native.constData(),
                      judgedWav(sound.header, sound.file->handle()))) {
        beep();
        return;
    }
    m_lengthMs = sound.header.durationMs;
}

bool WavPlayer::isPlaying() const {
    return m_loaded && m_loaded->module && m_loaded->module->isPlaying();
}

} // namespace dustmire
