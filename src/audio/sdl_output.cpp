// One output stream to the sound server through SDL2's audio, playing one voice.
#include "audio/sdl_output.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace dustmire::audio {

namespace {

void ignoreAlsaComplaint(const char*, int, const char*, int, const char*, ...) {}

// Where no sound server runs, SDL falls back to ALSA, whose library writes its own complaints
// (no default device, a missing card) straight to the terminal, although the game just stays
// silent as it should. The same library SDL loads later gets a handler that keeps them quiet.
void quietAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&ignoreAlsaComplaint);
    // Kept loaded for the life of the game, so that the handler stays in place for SDL.
}

} // namespace

std::unique_ptr<SdlOutput> SdlOutput::open() {
    quietAlsa();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Dustmire");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Dustmire sounds");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    std::unique_ptr<SdlOutput> output(new SdlOutput(0));
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = channels;
    want.samples = framesPerCallback;
    want.callback = &SdlOutput::fill;
    want.userdata = output.get();
    // SDL converts to whatever the device takes, so the stream's format stays ours.
    output->m_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (output->m_device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(output->m_device, 0);
    return output;
}

SdlOutput::~SdlOutput() {
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlOutput::start(std::shared_ptr<const StreamSamples> samples) {
    SDL_LockAudioDevice(m_device);
    m_voice.swap(samples);
    m_position = 0;
    SDL_UnlockAudioDevice(m_device);
    // The sound replaced, if any, is freed here, outside the lock.
}

bool SdlOutput::isPlaying() const {
    SDL_LockAudioDevice(m_device);
    const bool playing = m_voice && m_position < m_voice->size();
    SDL_UnlockAudioDevice(m_device);
    return playing;
}

void SdlOutput::fill(void* self, Uint8* stream, int length) {
    auto* output = static_cast<SdlOutput*>(self);
    const size_t wanted = static_cast<size_t>(length) / sizeof(std::int16_t);
    size_t copied = 0;
    if (output->m_voice) {
        const StreamSamples& voice = *output->m_voice;
        copied = std::min(wanted, voice.size() - std::min(output->m_position, voice.size()));
        std::memcpy(stream, voice.data() + output->m_position, copied * sizeof(std::int16_t));
        output->m_position += copied;
    }
    std::memset(stream + copied * sizeof(std::int16_t), 0,
                static_cast<size_t>(length) - copied * sizeof(std::int16_t));
}

} // namespace dustmire::audio
