// Decodes a judged WAV file straight into the output stream's format, a block at a time: the
// samples kept are the only copy of the sound, and no buffer grows with the file but that one.
#pragma once

#include "audio/judged_bytes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dustmire::audio {

// The output stream's format: 16-bit stereo at 44.1 kHz.
inline constexpr int streamRate = 44100;
inline constexpr int streamChannels = 2;

// Samples in the stream's format, interleaved.
using StreamSamples = std::vector<std::int16_t>;

// The most samples one sound may take in the stream's format: the longest sound the decoder
// reads (10.6 MB).
std::size_t mostStreamSamples();

// Decodes the judged bytes and converts them to the stream's format with SDL's audio stream,
// fed a block at a time; more than two channels are folded into two (even channels to the
// left, odd to the right). Every buffer is sized from bounded values before it is allocated.
// Null when the decoder cannot read the bytes or the conversion fails. Needs no audio device.
std::shared_ptr<const StreamSamples> decodeForStream(const JudgedWav& wav);

} // namespace dustmire::audio
