// What a WAV file's header says about its sound, read without touching the samples.
#pragma once

#include "audio/judged_bytes.h"
#include "packfiles/game_files.h"
#include "runtime/run_time_error.h"

#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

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
    // The bytes a decoder is given, and no others: the format chunk as judged (its first
    // wavLargestFormatChunk bytes) and where the data chunk's samples lie in the file.
    QByteArray formatChunk;
    qint64 dataOffset = 0;
    // Sample frames the data chunk's whole blocks hold, before the fact chunk shortens them.
    qint64 blockFrames = 0;
    // Empty when the game can play the file; otherwise why not, in a few words
    // ("not a WAV file", "the codec GSM 6.10 ...").
    QString problem;

    bool playable() const { return problem.isEmpty(); }
    // Bytes the sound takes once decoded to 16-bit samples.
    qint64 decodedBytes() const { return frames * channels * 2; }
    // The most sample frames a decoder may read: the sound's length, bounded by the limits
    // whatever the data holds.
    qint64 framesToDecode() const;
};

// The most of a format chunk that is read; the codecs' own fields take at most 50 bytes.
inline constexpr int wavLargestFormatChunk = 1024;

// Reads the RIFF chunk headers and the fmt chunk of the file at `path`, seeking over everything
// else, and judges whether the game can play it: a WAV file, whole (its data chunk within the
// file), with 1 to 8 channels, a codec the game decodes, and within the limits above.
WavHeader readWavHeader(const QString& path);
// The same for a file already open for reading (found by the game's lookup, whose name on disk
// may be no UTF-8).
WavHeader readWavHeader(QIODevice& file);

// The bytes of `header`'s file a decoder may read (the judged format chunk, the fact count and
// the data chunk, nothing else), on the descriptor they were judged from.
audio::JudgedWav judgedWav(const WavHeader& header, int descriptor);

// A decoder's reading of judged bytes (libsndfile's: the sound module's, or the decoder linked
// into the pack checker).
using WavDecoderReading = std::function<audio::DecoderReading(const audio::JudgedWav& wav)>;

// Where the decoder's reading differs from the header's: a few words for the report, or an
// empty text when they agree.
QString wavReadingDisagrees(const WavHeader& header, const audio::DecoderReading& reading);

// The game's one judgement of a sound file the data names: played, or the beep and why.
struct SoundJudgement {
    GameFilePath path;
    std::shared_ptr<QFile> file; // open on the judged file while the judgement is kept
    // Why the file was not found or opened (error 53 with its detail), when it was not.
    std::optional<RunTimeError> lookupError;
    WavHeader header;
    // Empty when the game plays the file; otherwise why it gives the beep instead.
    QString problem;

    bool plays() const { return problem.isEmpty(); }
};

// Finds the file as the data name it, reads its header and, with a decoder, has the decoder
// read the judged bytes: the file plays only where both read the same format, channels, rate
// and length within the limits above. The game and the pack checker both judge so.
// Without a decoder (no sound module) the header alone decides.
SoundJudgement judgeSound(const QString& fileName, const WavDecoderReading& decoder = {});

// The codec's name for reports: "PCM", "IMA ADPCM", ..., or "format 0x0055" when unknown.
QString wavCodecName(quint16 formatTag);

} // namespace dustmire
