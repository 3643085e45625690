// Decodes a WAV file of any codec libsndfile reads to 16-bit PCM.
#include "audio/wav_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace dustmire::audio {

namespace {

struct CloseSndfile {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

constexpr int mostChannels = 8;
constexpr sf_count_t framesPerRead = 4096;

std::int16_t toInt16(float sample) {
    const long scaled = std::lrint(static_cast<double>(sample) * 32768.0);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768L, 32767L));
}

} // namespace

std::optional<DecodedSound> decodeWav(const std::string& path, std::int64_t maxFrames) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, CloseSndfile> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file || info.channels < 1 || info.channels > mostChannels || info.samplerate < 1 ||
        maxFrames < 0)
        return std::nullopt;

    DecodedSound sound;
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    // The header's frame count only guides the first allocation; the limit bounds it.
    const sf_count_t expected = std::clamp<sf_count_t>(info.frames, 0, maxFrames);
    sound.samples.reserve(static_cast<size_t>(expected) * static_cast<size_t>(info.channels));
    // Read as floats at full scale +-1 whatever the codec (libsndfile reads floating-point
    // data as short without scaling it), then rounded and clipped to 16 bits.
    std::vector<float> block(static_cast<size_t>(framesPerRead * info.channels));
    std::int64_t frames = 0;
    while (frames < maxFrames) {
        const sf_count_t want = std::min<sf_count_t>(framesPerRead, maxFrames - frames);
        const sf_count_t got = sf_readf_float(file.get(), block.data(), want);
        if (got <= 0)
            break;
        for (sf_count_t i = 0; i < got * info.channels; ++i)
            sound.samples.push_back(toInt16(block[static_cast<size_t>(i)]));
        frames += got;
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR && frames == 0)
        return std::nullopt;
    return sound;
}

} // namespace dustmire::audio
