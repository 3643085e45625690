// The sound module: libsndfile decodes, SDL2 plays, one decoded sound kept per file.
#include "audio/sound_module.h"

#include "audio/sdl_output.h"
#include "audio/stream_decoding.h"
#include "audio/wav_decoder.h"

#include <map>
#include <memory>
#include <string>

namespace dustmire::audio {

namespace {

class SdlSoundModule final : public SoundModule {
public:
    SdlSoundModule() : m_output(SdlOutput::open()) {}

    bool hasOutput() const override { return m_output != nullptr; }

    DecoderReading read(const JudgedWav& wav) override { return readJudgedWav(wav); }

    bool play(const char* path, const JudgedWav& wav) override {
        if (!m_output)
            return true;
        m_output->start(nullptr);
        if (!path)
            return false;
        const std::shared_ptr<const StreamSamples>& samples = decoded(path, wav);
        if (!samples)
            return false;
        m_output->start(samples);
        return true;
    }

    bool decodeAhead(const char* path, const JudgedWav& wav) override {
        return !m_output || decoded(path, wav) != nullptr;
    }

    bool isPlaying() const override { return m_output && m_output->isPlaying(); }

private:
    // The file's samples in the stream's format, decoded on first use from the bytes judged
    // then; null when they cannot be decoded, which is remembered as well, so that it is not
    // tried again.
    const std::shared_ptr<const StreamSamples>& decoded(const char* path, const JudgedWav& wav) {
        auto found = m_sounds.find(path);
        if (found == m_sounds.end())
            found = m_sounds.emplace(path, decodeForStream(wav)).first;
        return found->second;
    }

    std::unique_ptr<SdlOutput> m_output;
    std::map<std::string, std::shared_ptr<const StreamSamples>> m_sounds;
};

} // namespace

} // namespace dustmire::audio

extern "C" __attribute__((visibility("default"))) dustmire::audio::SoundModule*
dustmire_sound_module(int version) {
    if (version != dustmire::audio::soundModuleVersion)
        return nullptr;
    return new dustmire::audio::SdlSoundModule();
}
