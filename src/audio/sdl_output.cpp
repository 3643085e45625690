// One output stream to the sound server through SDL2's audio, playing one voice.
#include "audio/sdl_output.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace dustmire::audio {

namespace {

// More than two channels are folded into two: even channels to the left, odd to the right.
std::vector<std::int16_t> toMonoOrStereo(const DecodedSound& sound) {
    if (sound.channels <= 2)
        return sound.samples;
    const size_t frames = sound.samples.size() / static_cast<size_t>(sound.channels);
    std::vector<std::int16_t> folded(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        int sums[2] = {0, 0};
        int counts[2] = {0, 0};
        for (int c = 0; c < sound.channels; ++c) {
            sums[c % 2] +=
                sound.samples[f * static_cast<size_t>(sound.channels) + static_cast<size_t>(c)];
            ++counts[c % 2];
        }
        folded[2 * f] = static_cast<std::int16_t>(sums[0] / counts[0]);
        folded[2 * f + 1] = static_cast<std::int16_t>(sums[1] / counts[1]);
    }
    return folded;
}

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

std::shared_ptr<const StreamSamples> SdlOutput::convert(const DecodedSound& sound) const {
    std::vector<std::int16_t> input = toMonoOrStereo(sound);
    const int inputChannels = std::min(sound.channels, 2);
    const size_t inputFrames = input.size() / static_cast<size_t>(inputChannels);
    const size_t outputSamples = (inputFrames * rate + static_cast<size_t>(sound.sampleRate) - 1) /
                                 static_cast<size_t>(sound.sampleRate) * channels;
    // SDL's resampler keeps back the last few hundred input frames, flush or not: silence
    // after the sound pushes them out, and the result is cut to the sound's own length.
    input.resize(input.size() + 2048 * static_cast<size_t>(inputChannels), 0);
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(inputChannels),
                                                 sound.sampleRate, AUDIO_S16SYS, channels, rate);
    if (!stream)
        return nullptr;
    auto out = std::make_shared<StreamSamples>();
    bool ok = SDL_AudioStreamPut(stream, input.data(),
                                 static_cast<int>(input.size() * sizeof(std::int16_t))) == 0;
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        out->resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(std::int16_t));
        const int got = SDL_AudioStreamGet(stream, out->data(),
                                           static_cast<int>(out->size() * sizeof(std::int16_t)));
        ok = got >= 0;
        if (ok)
            out->resize(std::min(outputSamples, static_cast<size_t>(got) / sizeof(std::int16_t)));
    }
    SDL_FreeAudioStream(stream);
    if (!ok)
        return nullptr;
    return out;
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
