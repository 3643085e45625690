// The sound module: libsndfile decodes, SDL2 plays, one decoded sound kept per file.
#include "audio/sound_module.h"

#include "audio/sdl_output.h"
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

    bool play(const char* path, std::int64_t maxFrames) override {
        if (!m_output)
            return true;
        m_output->start(nullptr);
        if (!path)
            return false;
        auto found = m_sounds.find(path);
        if (found == m_sounds.end()) {
            std::shared_ptr<const StreamSamples> samples;
            if (const std::optional<DecodedSound> decoded = decodeWav(path, maxFrames))
                samples = m_output->convert(*decoded);
            // A file that cannot be decoded is remembered as such, and not tried again.
            found = m_sounds.emplace(path, std::move(samples)).first;
        }
        if (!found->second)
            return false;
        m_output->start(found->second);
        return true;
    }

    bool isPlaying() const override { return m_output && m_output->isPlaying(); }

private:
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
