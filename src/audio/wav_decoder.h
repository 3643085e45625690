// Decodes a WAV file of any codec libsndfile reads to 16-bit PCM.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dustmire::audio {

struct DecodedSound {
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::int16_t> samples; // interleaved, channels per frame
};

// Decodes the file at `path`, at most `maxFrames` sample frames of it. Empty when libsndfile
// cannot open or decode the file, or when it has no channels or no rate.
std::optional<DecodedSound> decodeWav(const std::string& path, std::int64_t maxFrames);

} // namespace dustmire::audio
