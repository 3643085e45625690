// Decodes a judged WAV file into the stream's format, a block at a time.
#include "audio/stream_decoding.h"

#include "audio/wav_decoder.h"

#include <SDL.h>

#include <algorithm>

namespace dustmire::audio {

namespace {

constexpr std::int64_t framesPerBlock = 4096;
// SDL's resampler keeps back the last few hundred input frames, flush or not: this much silence
// after the sound pushes them out, and the result is cut to the sound's own length.
constexpr std::int64_t tailFrames = 2048;

struct FreeStream {
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

// Folds `frames` frames of `channels` channels into one or two, in place.
int foldToStereo(std::int16_t* samples, std::int64_t frames, int channels) {
    if (channels <= 2)
        return channels;
    for (std::int64_t f = 0; f < frames; ++f) {
        int sums[2] = {0, 0};
        int counts[2] = {0, 0};
        for (int c = 0; c < channels; ++c) {
            sums[c % 2] += samples[f * channels + c];
            ++counts[c % 2];
        }
        samples[2 * f] = static_cast<std::int16_t>(sums[0] / counts[0]);
        samples[2 * f + 1] = static_cast<std::int16_t>(sums[1] / counts[1]);
    }
    return 2;
}

// Moves what the stream has converted into `out`, at most up to its capacity.
bool drain(SDL_AudioStream* stream, StreamSamples& out, std::size_t capacity) {
    for (;;) {
        const int available = SDL_AudioStreamAvailable(stream);
        if (available <= 0)
            return available == 0;
        const std::size_t room = capacity > out.size() ? capacity - out.size() : 0;
        if (room == 0) {
            SDL_AudioStreamClear(stream); // past the sound's length: only the resampler's tail
            return true;
        }
        const std::size_t want =
            std::min(room, static_cast<std::size_t>(available) / sizeof(std::int16_t));
        const std::size_t at = out.size();
        out.resize(at + want);
        const int got = SDL_AudioStreamGet(stream, out.data() + at,
                                           static_cast<int>(want * sizeof(std::int16_t)));
        if (got < 0)
            return false;
        out.resize(at + static_cast<std::size_t>(got) / sizeof(std::int16_t));
        if (got == 0)
            return true;
    }
}

} // namespace

std::size_t mostStreamSamples() {
    return static_cast<std::size_t>(decoderLongestSeconds) * streamRate * streamChannels;
}

std::shared_ptr<const StreamSamples> decodeForStream(const JudgedWav& wav) {
    JudgedWavReader reader(wav);
    if (!reader.ok())
        return nullptr;
    const DecoderReading& reading = reader.reading();
    const int channels = reading.channels;
    const std::int64_t rate = reading.sampleRate;
    // The reader has bounded these: 1 to 8 channels, 1000 to 384000 Hz, at most 60 s of frames.
    const std::int64_t inputFrames = reader.framesToRead();
    const std::int64_t outputFrames = (inputFrames * streamRate + rate - 1) / rate;
    const std::size_t capacity =
        std::min(static_cast<std::size_t>(outputFrames) * streamChannels, mostStreamSamples());

    const int foldedChannels = std::min(channels, 2);
    std::unique_ptr<SDL_AudioStream, FreeStream> stream(
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(foldedChannels), static_cast<int>(rate),
                           AUDIO_S16SYS, streamChannels, streamRate));
    if (!stream)
        return nullptr;
    auto out = std::make_shared<StreamSamples>();
    out->reserve(capacity);
    std::vector<std::int16_t> block(static_cast<std::size_t>(framesPerBlock * channels));
    std::int64_t framesRead = 0;
    for (;;) {
        const std::int64_t got = reader.read(block.data(), framesPerBlock);
        if (got <= 0)
            break;
        framesRead += got;
        const int folded = foldToStereo(block.data(), got, channels);
        if (SDL_AudioStreamPut(stream.get(), block.data(),
                               static_cast<int>(got * folded * sizeof(std::int16_t))) != 0 ||
            !drain(stream.get(), *out, capacity))
            return nullptr;
    }
    if (framesRead == 0 && inputFrames > 0)
        return nullptr;
    std::fill(block.begin(), block.end(), 0);
    for (std::int64_t left = tailFrames; left > 0; left -= framesPerBlock) {
        const std::int64_t n = std::min(left, framesPerBlock);
        if (SDL_AudioStreamPut(stream.get(), block.data(),
                               static_cast<int>(n * foldedChannels * sizeof(std::int16_t))) != 0)
            return nullptr;
    }
    if (SDL_AudioStreamFlush(stream.get()) != 0)
        return nullptr;
    // The sound's own length, from the frames read (a file may end before its header said).
    const std::size_t length =
        std::min(capacity, static_cast<std::size_t>((framesRead * streamRate + rate - 1) / rate) *
                               streamChannels);
    if (!drain(stream.get(), *out, length))
        return nullptr;
    out->resize(std::min(out->size(), length));
    return out;
}

} // namespace dustmire::audio
