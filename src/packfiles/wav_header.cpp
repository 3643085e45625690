// What a WAV file's header says about its sound, read without touching the samples.
#include "packfiles/wav_header.h"

#include "runtime/run_time_error.h"

#include <QFile>

#include <algorithm>

namespace dustmire {

namespace {

constexpr quint16 formatPcm = 0x0001;
constexpr quint16 formatMsAdpcm = 0x0002;
constexpr quint16 formatFloat = 0x0003;
constexpr quint16 formatALaw = 0x0006;
constexpr quint16 formatMuLaw = 0x0007;
constexpr quint16 formatImaAdpcm = 0x0011;
constexpr quint16 formatGsm610 = 0x0031;
constexpr quint16 formatExtensible = 0xfffe;

// A file of nothing but tiny chunks is not worth walking to its end.
constexpr int mostChunks = 4096;

// Reads four bytes as a little-endian number, whatever the host's byte order; the last byte is
// widened to quint32 before its shift, so a byte of 0x80 or more lands in the top bit instead of
// in int's sign bit.
quint32 le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<quint32>(u[3]) << 24);
}
quint16 le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<quint16>(u[0] | (u[1] << 8));
}

// Only these seven tags map to a codec; every other tag, 0xfffe left unresolved included, comes
// out Unknown, and readFormat refuses it.
WavCodec codecOf(quint16 tag) {
    switch (tag) {
    case formatPcm:
        return WavCodec::Pcm;
    case formatMsAdpcm:
        return WavCodec::MsAdpcm;
    case formatFloat:
        return WavCodec::Float;
    case formatALaw:
        return WavCodec::ALaw;
    case formatMuLaw:
        return WavCodec::MuLaw;
    case formatImaAdpcm:
        return WavCodec::ImaAdpcm;
    case formatGsm610:
        return WavCodec::Gsm610;
    default:
        return WavCodec::Unknown;
    }
}

// Sample frames in one block of a block-coded format, from the fmt chunk's extension when it
// gives them, else from the block size as the codec lays its blocks out.
qint64 framesPerBlock(const WavHeader& h, const QByteArray& fmt) {
    // GSM 6.10 is given a fixed count, so the fmt chunk's extension and the block size are never
    // consulted for it.
    if (h.codec == WavCodec::Gsm610)
        return 320; // two 160-sample frames in 65 bytes
    // The block's header bytes per channel: 4 for IMA ADPCM, 7 for MS ADPCM.
    const int perChannelHeader = h.codec == WavCodec::ImaAdpcm ? 4 : 7;
    // With an extension of at least two bytes (its size at byte 16), the count at byte 18 wins; a
    // count of 0 falls through to the count worked out from the block size.
    if (fmt.size() >= 20 && le16(fmt.constData() + 16) >= 2) {
        const quint16 given = le16(fmt.constData() + 18);
        if (given > 0)
            return given;
    }
    // Each byte after the headers holds two samples. IMA ADPCM mono with blockAlign 256: (256 - 4)
    // * 2 = 504 nibbles, 504 / 1 + 1 = 505 frames. MS ADPCM stereo with blockAlign 512: (512 - 14)
    // * 2 = 996, 996 / 2 + 2 = 500. A block too small for its headers gives 0 frames.
    const qint64 nibbles = (h.blockAlign - qint64{perChannelHeader} * h.channels) * 2;
    if (nibbles <= 0)
        return 0;
    return nibbles / h.channels + (h.codec == WavCodec::ImaAdpcm ? 1 : 2);
}

// Fills in the format from the fmt chunk's bytes; returns a problem or an empty text.
QString readFormat(WavHeader& h, const QByteArray& fmt) {
    // The fields are read at fixed offsets; bytes 8 to 11 are skipped. Checks run in order and the
    // first that fails gives the message, so a file with two faults is reported by the earlier one
    // only.
    if (fmt.size() < 16)
        return QStringLiteral("the format chunk is too short");
    const char* p = fmt.constData();
    h.formatTag = le16(p);
    h.channels = le16(p + 2);
    h.sampleRate = le32(p + 4);
    h.blockAlign = le16(p + 12);
    h.bitsPerSample = le16(p + 14);
    // An extensible chunk shorter than 26 bytes keeps the tag 0xfffe, which codecOf maps to
    // Unknown.
    if (h.formatTag == formatExtensible && fmt.size() >= 26)
        h.formatTag = le16(p + 24); // the first two bytes of the sub-format GUID
    h.codec = codecOf(h.formatTag);
    if (h.codec == WavCodec::Unknown)
        return QStringLiteral("the codec %1 is not one the game decodes (PCM, IEEE float, "
                              "IMA ADPCM, MS ADPCM, u-law, A-law, GSM 6.10)")
            .arg(wavCodecName(h.formatTag));
    if (h.channels < 1 || h.channels > wavMostChannels)
        return QStringLiteral("%1 channels; the game plays 1 to %2")
            .arg(h.channels)
            .arg(wavMostChannels);
    if (h.sampleRate < wavLowestRate || h.sampleRate > wavHighestRate)
        return QStringLiteral("a sample rate of %1 Hz; the game plays %2 to %3 Hz")
            .arg(h.sampleRate)
            .arg(wavLowestRate)
            .arg(wavHighestRate);
    // A block size of at least 1 keeps framesIn from dividing by zero.
    if (h.blockAlign < 1)
        return QStringLiteral("a block size of 0 in the format chunk");
    // Bit depths are checked only for PCM and float; the other codecs take theirs from the block
    // layout.
    if (h.codec == WavCodec::Pcm &&
        (h.bitsPerSample < 8 || h.bitsPerSample > 32 || h.bitsPerSample % 8 != 0))
        return QStringLiteral("PCM with %1 bits per sample; the game plays 8, 16, 24 or 32")
            .arg(h.bitsPerSample);
    if (h.codec == WavCodec::Float && h.bitsPerSample != 32 && h.bitsPerSample != 64)
        return QStringLiteral("IEEE float with %1 bits per sample").arg(h.bitsPerSample);
    if (h.codec == WavCodec::Gsm610 && h.channels != 1)
        return QStringLiteral("GSM 6.10 with %1 channels; it is mono only").arg(h.channels);
    return {};
}

// Block codecs count a partial last block as whole: 1000 data bytes in 256-byte IMA blocks are 4
// blocks, 4 * 505 = 2020 frames. The other codecs count whole frames only, and a trailing partial
// frame is dropped.
qint64 framesIn(const WavHeader& h, const QByteArray& fmt) {
    switch (h.codec) {
    case WavCodec::ImaAdpcm:
    case WavCodec::MsAdpcm:
    case WavCodec::Gsm610: {
        const qint64 blocks = (h.dataBytes + h.blockAlign - 1) / h.blockAlign;
        return blocks * framesPerBlock(h, fmt);
    }
    default:
        return h.dataBytes / h.blockAlign;
    }
}

} // namespace

// 0x0055 gets a name although codecOf refuses it; any other unknown tag shows as four hex digits,
// so tag 0x50 reads "format 0x0050".
QString wavCodecName(quint16 formatTag) {
    switch (formatTag) {
    case formatPcm:
        return QStringLiteral("PCM");
    case formatMsAdpcm:
        return QStringLiteral("MS ADPCM");
    case formatFloat:
        return QStringLiteral("IEEE float");
    case formatALaw:
        return QStringLiteral("A-law");
    case formatMuLaw:
        return QStringLiteral("u-law");
    case formatImaAdpcm:
        return QStringLiteral("IMA ADPCM");
    case formatGsm610:
        return QStringLiteral("GSM 6.10");
    case 0x0055:
        return QStringLiteral("MPEG layer 3 (format 0x0055)");
    default:
        return QStringLiteral("format 0x%1").arg(formatTag, 4, 16, QLatin1Char('0'));
    }
}

// When the file cannot be opened, the header's only field that is set is its problem.
WavHeader readWavHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        WavHeader h;
        h.problem = QStringLiteral("the file cannot be opened");
        return h;
    }
    return readWavHeader(file);
}

WavHeader readWavHeader(QIODevice& file) {
    WavHeader h;
    const qint64 fileSize = file.size();
    const QByteArray riff = file.read(12);
    // The RIFF size at bytes 4 to 7 is not checked; the chunk walk below trusts each chunk's own
    // size and the file's real size instead.
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
        h.problem = QStringLiteral("not a WAV file (no RIFF WAVE header)");
        return h;
    }
    QByteArray fmt;
    bool haveData = false;
    qint64 at = 12;
    // The walk stops once both fmt and data are found, after mostChunks chunk headers, or at a
    // seek or read that fails; a fact chunk after both is then never read.
    for (int chunk = 0; chunk < mostChunks && !(haveData && !fmt.isNull()); ++chunk) {
        if (!file.seek(at))
            break;
        const QByteArray head = file.read(8);
        if (head.size() < 8)
            break;
        // The size is unsigned 32-bit widened to qint64, so it is never negative and body + size
        // cannot overflow.
        const qint64 size = le32(head.constData() + 4);
        const qint64 body = at + 8;
        // Only the first fmt chunk is kept. A read short of 16 bytes (or of its declared size when
        // that is smaller) ends the walk.
        if (head.startsWith("fmt ") && fmt.isNull()) {
            fmt = file.read(std::min<qint64>(size, wavLargestFormatChunk));
            if (fmt.size() < std::min<qint64>(size, 16))
                break;
        } else if (head.startsWith("fact") && size >= 4) {
            const QByteArray fact = file.read(4);
            if (fact.size() == 4)
                h.factFrames = le32(fact.constData());
        } else if (head.startsWith("data") && !haveData) {
            haveData = true;
            h.dataBytes = size;
            h.dataOffset = body;
            // A data chunk running past the end of the file is refused at once, before the format
            // is judged.
            if (body + size > fileSize) {
                h.problem = QStringLiteral("the file is cut short: its data chunk holds %1 bytes "
                                           "but only %2 follow")
                                .arg(size)
                                .arg(std::max<qint64>(0, fileSize - body));
                return h;
            }
        }
        // A chunk with an odd size is followed by one padding byte: a 5-byte chunk whose body
        // starts at 20 puts the next header at 26.
        at = body + size + (size & 1); // chunks are padded to an even size
    }
    if (fmt.isNull() || !haveData) {
        h.problem = fmt.isNull() ? QStringLiteral("the file is cut short or has no format chunk")
                                 : QStringLiteral("the file is cut short or has no data chunk");
        return h;
    }
    h.formatChunk = fmt;
    h.problem = readFormat(h, fmt);
    if (!h.problem.isEmpty())
        return h;
    // blockFrames keeps the count of whole blocks, so wavReadingDisagrees can accept a decoder
    // that ignores the fact chunk.
    h.frames = framesIn(h, fmt);
    h.blockFrames = h.frames;
    // The block codecs fill their last block up; the fact chunk gives the sound's own length.
    if (h.codec != WavCodec::Pcm && h.factFrames >= 0 && h.factFrames < h.frames)
        h.frames = h.factFrames;
    // readFormat has already ensured a rate of at least wavLowestRate, so this division has a
    // nonzero divisor: 44100 frames at 22050 Hz give 2000 ms.
    h.durationMs = h.frames * 1000 / h.sampleRate;
    // The length is checked before the memory limit, so a sound over both is reported as too long.
    // At 48000 Hz the limit is 2,880,000 frames.
    if (h.frames > wavLongestSeconds * h.sampleRate)
        h.problem = QStringLiteral("the sound lasts %1 s; the game plays at most %2 s")
                        .arg(h.durationMs / 1000)
                        .arg(wavLongestSeconds);
    else if (h.decodedBytes() > wavLargestDecodedBytes)
        h.problem = QStringLiteral("the sound decodes to %1 MB; the game takes at most %2 MB")
                        .arg(h.decodedBytes() >> 20)
                        .arg(wavLargestDecodedBytes >> 20);
    return h;
}

// The guard returns 0 for a header whose format was never read. Stereo's byte bound is 32 MiB / 4
// = 8,388,608 frames, and the smallest of the three bounds wins.
qint64 WavHeader::framesToDecode() const {
    if (channels < 1 || sampleRate < 1)
        return 0;
    return std::min(
        {frames, wavLongestSeconds * sampleRate, wavLargestDecodedBytes / (2 * qint64{channels})});
}

audio::JudgedWav judgedWav(const WavHeader& header, int descriptor) {
    audio::JudgedWav wav;
    wav.descriptor = descriptor;
    // The pointer points into header.formatChunk's bytes, so it stays valid only while that header
    // lives and its formatChunk is unchanged.
    wav.formatChunk = reinterpret_cast<const unsigned char*>(header.formatChunk.constData());
    wav.formatChunkSize = static_cast<std::size_t>(header.formatChunk.size());
    wav.dataOffset = header.dataOffset;
    wav.dataBytes = header.dataBytes;
    wav.factFrames = header.factFrames;
    wav.maxFrames = header.framesToDecode();
    return wav;
}

QString wavReadingDisagrees(const WavHeader& header, const audio::DecoderReading& reading) {
    if (!reading.failure.empty())
        return QStringLiteral("the decoder cannot read it: %1")
            .arg(QString::fromStdString(reading.failure));
    const auto said = [](const QString& codec, int channels, qint64 rate, qint64 frames) {
        return QStringLiteral("%1, %2 channels at %3 Hz, %4 frames")
            .arg(codec)
            .arg(channels)
            .arg(rate)
            .arg(frames);
    };
    // A decoder reporting 0 bits per sample is taken as agreeing on the bit depth.
    const bool sameCodec =
        reading.formatTag == header.formatTag &&
        (reading.bitsPerSample == 0 || reading.bitsPerSample == header.bitsPerSample);
    // The decoder counts a block codec's frames by its whole blocks or by the fact chunk.
    const bool sameLength = reading.frames == header.blockFrames || reading.frames == header.frames;
    if (sameCodec && reading.channels == header.channels &&
        reading.sampleRate == header.sampleRate && sameLength)
        return {};
    // The report shows the header's count of whole-block frames, not its fact-shortened count.
    return QStringLiteral("the decoder reads it otherwise than its header says (%1 against %2)")
        .arg(said(wavCodecName(static_cast<quint16>(reading.formatTag)), reading.channels,
                  reading.sampleRate, reading.frames),
             said(wavCodecName(header.formatTag), header.channels, header.sampleRate,
                  header.blockFrames));
}

SoundJudgement judgeSound(const QString& fileName, const WavDecoderReading& decoder) {
    SoundJudgement judged;
    try {
        // Found and opened by its bytes: a pack's names on disk may be no UTF-8.
        judged.path = resolveGameFile(fileName);
        judged.file = openGameFile(judged.path);
    } catch (const RunTimeError& error) {
        // The report's text is the error's detail when it has one, else its message.
        judged.lookupError = error;
        judged.problem = error.detail().isEmpty() ? error.message() : error.detail();
        return judged;
    }
    judged.header = readWavHeader(*judged.file);
    judged.problem = judged.header.problem;
    // The decoder is asked only when the header alone would play; its verdict then replaces the
    // header's, and the file, kept open in judged, supplies the descriptor it reads.
    if (judged.plays() && decoder)
        judged.problem = wavReadingDisagrees(
            judged.header, decoder(judgedWav(judged.header, judged.file->handle())));
    return judged;
}

} // namespace dustmire
