// The bytes of a WAV file that the game's header check judged, as the decoder is handed them, and
// what the decoder reads from them: plain values, shared by the header check, the sound module
// and the pack checker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dustmire::audio {

// A WAV file as the game's header check judged it. The decoder reads these bytes and no others:
// a RIFF file made of the judged format chunk, the fact chunk's count when there was one, and
// the data chunk read from the descriptor where the check found it. The file is never opened
// again by its name.
struct JudgedWav {
    int descriptor = -1; // open for reading on the judged file; the module never closes it
    const unsigned char* formatChunk = nullptr;
    std::size_t formatChunkSize = 0;
    std::int64_t dataOffset = 0;
    std::int64_t dataBytes = 0;
    std::int64_t factFrames = -1; // -1 without a fact chunk
    // The most sample frames the game's limits let the decoder read.
    std::int64_t maxFrames = 0;
};

// What the decoder reads from the judged bytes, for the game to hold against its header check.
struct DecoderReading {
    std::string failure;   // empty when the decoder opened the bytes
    int formatTag = 0;     // as a WAV format tag: 1 PCM, 3 IEEE float, 0x11 IMA ADPCM, ...
    int bitsPerSample = 0; // of PCM and float; 0 for the other codecs
    int channels = 0;
    int sampleRate = 0;
    std::int64_t frames = 0;
};

} // namespace dustmire::audio
