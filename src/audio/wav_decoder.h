// Reads a judged WAV file with libsndfile: only the bytes the game's header check judged, from
// the descriptor the check read, never the file's name.
#pragma once

#include "audio/judged_bytes.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace dustmire::audio {

// Channel counts and sample rates the decoder takes, whatever it is asked to read.
inline constexpr int decoderMostChannels = 8;
inline constexpr int decoderLowestRate = 1000;
inline constexpr int decoderHighestRate = 384000;
// The longest sound the decoder reads, in seconds at its own rate.
inline constexpr int decoderLongestSeconds = 60;

// The judged bytes opened with libsndfile.
class JudgedWavReader {
public:
    // Opens the judged bytes; check failure() before reading.
    explicit JudgedWavReader(const JudgedWav& wav);
    ~JudgedWavReader();
    JudgedWavReader(const JudgedWavReader&) = delete;
    JudgedWavReader& operator=(const JudgedWavReader&) = delete;

    // libsndfile's reading, with the failure set where it cannot open the bytes or where what
    // it reads passes the limits above.
    const DecoderReading& reading() const { return m_reading; }
    bool ok() const { return m_reading.failure.empty(); }
    // The frames the caller may read: libsndfile's count, cut to the judged maxFrames.
    std::int64_t framesToRead() const { return m_framesToRead; }

    // Reads up to `frames` sample frames as 16-bit samples (full scale whatever the codec),
    // interleaved; returns the frames read, 0 at the end or on an error.
    std::int64_t read(std::int16_t* samples, std::int64_t frames);

private:
    struct View;
    std::unique_ptr<View> m_view;
    SNDFILE* m_file = nullptr;
    DecoderReading m_reading;
    std::int64_t m_framesToRead = 0;
    std::int64_t m_framesRead = 0;
    std::vector<float> m_block;
};

// libsndfile's reading of the judged bytes.
DecoderReading readJudgedWav(const JudgedWav& wav);

} // namespace dustmire::audio
