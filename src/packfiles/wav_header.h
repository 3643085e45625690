// What a WAV file's header says about its sound, read without touching the samples.
#pragma once

#include <QIODevice>
#include <QString>

namespace dustmire {

// The longest sound the game plays and the most memory one decoded sound may take (16-bit
// samples at the file's own rate and channels). A file over either limit gives the beep.
inline constexpr int wavLongestSeconds = 60;
inline constexpr qint64 wavLargestDecodedBytes = 32LL * 1024 * 1024;
// Channel counts and sample rates the game plays.
inline constexpr int wavMostChannels = 8;
inline constexpr qint64 wavLowestRate = 1000;
inline constexpr qint64 wavHighestRate = 384000;

// The codecs inside a WAV file that the game decodes.
enum class WavCodec { Unknown, Pcm, Float, MsAdpcm, ALaw, MuLaw, ImaAdpcm, Gsm610 };

struct WavHeader {
    quint16 formatTag = 0; // of the fmt chunk; the sub-format's for WAVE_FORMAT_EXTENSIBLE
    WavCodec codec = WavCodec::Unknown;
    int channels = 0;
    qint64 sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    qint64 dataBytes = 0;   // the size of the data chunk
    qint64 frames = 0;      // sample frames the data chunk holds, at most
    qint64 factFrames = -1; // the fact chunk's count of sample frames; -1 without one
    qint64 durationMs = 0;
    // Empty when the game can play the file; otherwise why not, in a few words
    // ("not a WAV file", "the codec GSM 6.10 ...").
    QString problem;

    bool playable() const { return problem.isEmpty(); }
    // Bytes the sound takes once decoded to 16-bit samples.
    qint64 decodedBytes() const { return frames * channels * 2; }
};

// Reads the RIFF chunk headers and the fmt chunk of the file at `path`, seeking over everything
// else, and judges whether the game can play it: a WAV file, whole (its data chunk within the
// file), with 1 to 8 channels, a codec the game decodes, and within the limits above.
WavHeader readWavHeader(const QString& path);
// The same for a file already open for reading (found by the game's lookup, whose name on disk
// may be no UTF-8).
WavHeader readWavHeader(QIODevice& file);

// The codec's name for reports: "PCM", "IMA ADPCM", ..., or "format 0x0055" when unknown.
QString wavCodecName(quint16 formatTag);

} // namespace dustmire
