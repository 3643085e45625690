// One output stream to the sound server through SDL2's audio, playing one voice.
#pragma once

#include "audio/stream_decoding.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace dustmire::audio {

class SdlOutput {
public:
    static constexpr int rate = streamRate;
    static constexpr int channels = streamChannels;
    // Frames SDL asks for at a time (11.6 ms): the stream's buffer, so the longest a new sound
    // waits to be heard, and the longest the game's audio thread may be kept from running.
    static constexpr int framesPerCallback = 512;

    // Opens the stream, which then runs for the life of the object (silent while nothing
    // plays, so that a sound starts at the next callback); null without a device or server.
    static std::unique_ptr<SdlOutput> open();
    ~SdlOutput();
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    // Plays `samples` from their start in place of the sound playing.
    void start(std::shared_ptr<const StreamSamples> samples);
    bool isPlaying() const;

private:
    explicit SdlOutput(SDL_AudioDeviceID device) : m_device(device) {}
    static void fill(void* self, Uint8* stream, int length);

    SDL_AudioDeviceID m_device;
    // The voice, read by SDL's audio thread under the device lock.
    std::shared_ptr<const StreamSamples> m_voice;
    size_t m_position = 0; // samples of m_voice already handed over
};

} // namespace dustmire::audio
