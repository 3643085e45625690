// Reads a judged WAV file with libsndfile through its virtual I/O.
#include "audio/wav_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace dustmire::audio {

// What libsndfile sees: a RIFF header written here around the judged format chunk (and fact
// count), followed by the judged data chunk, read from the descriptor where the check found it.
struct JudgedWavReader::View {
    std::vector<unsigned char> head;
    int descriptor = -1;
    sf_count_t dataOffset = 0;
    sf_count_t dataBytes = 0;
    sf_count_t position = 0;

    sf_count_t length() const { return static_cast<sf_count_t>(head.size()) + dataBytes; }

    explicit View(const JudgedWav& wav)
        : descriptor(wav.descriptor), dataOffset(wav.dataOffset),
          dataBytes(std::clamp<sf_count_t>(wav.dataBytes, 0, 0xffffffffLL)) {
        const std::size_t format =
            wav.formatChunk ? std::min<std::size_t>(wav.formatChunkSize, 4096) : 0;
        const std::size_t padded = format + (format & 1);
        const bool fact = wav.factFrames >= 0;
        head.assign(12 + 8 + padded + (fact ? 12 : 0) + 8, 0);
        std::size_t at = 0;
        const auto tag = [&](const char* fourCc) {
            std::memcpy(head.data() + at, fourCc, 4);
            at += 4;
        };
        const auto put32 = [&](std::uint64_t value) {
            value = std::min<std::uint64_t>(value, 0xffffffffu);
            for (int i = 0; i < 4; ++i)
                head[at++] = static_cast<unsigned char>((value >> (8 * i)) & 0xff);
        };
        tag("RIFF");
        put32(head.size() - 8 + static_cast<std::uint64_t>(dataBytes));
        tag("WAVE");
        tag("fmt ");
        put32(format);
        if (format > 0)
            std::memcpy(head.data() + at, wav.formatChunk, format);
        at += padded;
        if (fact) {
            tag("fact");
            put32(4);
            put32(static_cast<std::uint32_t>(wav.factFrames));
        }
        tag("data");
        put32(static_cast<std::uint64_t>(dataBytes));
    }

    sf_count_t read(void* to, sf_count_t count) {
        auto* out = static_cast<unsigned char*>(to);
        count = std::clamp<sf_count_t>(count, 0, length() - std::min(position, length()));
        sf_count_t done = 0;
        const auto headSize = static_cast<sf_count_t>(head.size());
        if (position < headSize) {
            const sf_count_t n = std::min(count, headSize - position);
            std::memcpy(out, head.data() + position, static_cast<std::size_t>(n));
            done = n;
        }
        while (done < count) {
            const ssize_t got =
                ::pread(descriptor, out + done, static_cast<std::size_t>(count - done),
                        dataOffset + (position + done - headSize));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break; // the file has shrunk since it was judged, or cannot be read: it ends here
            done += got;
        }
        position += done;
        return done;
    }

    static sf_count_t getLength(void* self) { return static_cast<View*>(self)->length(); }
    static sf_count_t seek(sf_count_t offset, int whence, void* self) {
        auto* view = static_cast<View*>(self);
        const sf_count_t base = whence == SEEK_CUR   ? view->position
                                : whence == SEEK_END ? view->length()
                                                     : 0;
        const sf_count_t to = base + offset;
        if (to < 0)
            return -1;
        view->position = to;
        return to;
    }
    static sf_count_t readInto(void* to, sf_count_t count, void* self) {
        return static_cast<View*>(self)->read(to, count);
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* self) { return static_cast<View*>(self)->position; }
};

namespace {

constexpr std::int64_t framesPerBlock = 4096;

// libsndfile's codecs the game plays, as WAV format tags, with the sample width of PCM and float.
struct Codec {
    int subtype;
    int formatTag;
    int bitsPerSample;
};
constexpr Codec codecs[] = {
    {SF_FORMAT_PCM_U8, 0x0001, 8},   {SF_FORMAT_PCM_S8, 0x0001, 8},
    {SF_FORMAT_PCM_16, 0x0001, 16},  {SF_FORMAT_PCM_24, 0x0001, 24},
    {SF_FORMAT_PCM_32, 0x0001, 32},  {SF_FORMAT_FLOAT, 0x0003, 32},
    {SF_FORMAT_DOUBLE, 0x0003, 64},  {SF_FORMAT_ULAW, 0x0007, 0},
    {SF_FORMAT_ALAW, 0x0006, 0},     {SF_FORMAT_IMA_ADPCM, 0x0011, 0},
    {SF_FORMAT_MS_ADPCM, 0x0002, 0}, {SF_FORMAT_GSM610, 0x0031, 0},
};

// Format tag 0 for a codec the game does not play.
void describeFormat(int format, DecoderReading& reading) {
    for (const Codec& codec : codecs) {
        if ((format & SF_FORMAT_SUBMASK) == codec.subtype) {
            reading.formatTag = codec.formatTag;
            reading.bitsPerSample = codec.bitsPerSample;
            return;
        }
    }
}

std::int16_t toInt16(float sample) {
    // NaN and infinities in float data become silence and full scale, never undefined.
    if (!(sample == sample))
        return 0;
    const double scaled = std::clamp(static_cast<double>(sample) * 32768.0, -32768.0, 32767.0);
    return static_cast<std::int16_t>(std::lrint(scaled));
}

} // namespace

JudgedWavReader::JudgedWavReader(const JudgedWav& wav) : m_view(std::make_unique<View>(wav)) {
    if (wav.descriptor < 0 || wav.maxFrames < 0) {
        m_reading.failure = "nothing to read";
        return;
    }
    SF_VIRTUAL_IO io{&View::getLength, &View::seek, &View::readInto, &View::write, &View::tell};
    SF_INFO info{};
    m_file = sf_open_virtual(&io, SFM_READ, &info, m_view.get());
    if (!m_file) {
        m_reading.failure = sf_strerror(nullptr);
        return;
    }
    describeFormat(info.format, m_reading);
    m_reading.channels = info.channels;
    m_reading.sampleRate = info.samplerate;
    m_reading.frames = info.frames;
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX)
        m_reading.failure = "not read as a WAV file";
    else if (info.channels < 1 || info.channels > decoderMostChannels)
        m_reading.failure = "read with " + std::to_string(info.channels) + " channels";
    else if (info.samplerate < decoderLowestRate || info.samplerate > decoderHighestRate)
        m_reading.failure = "read at " + std::to_string(info.samplerate) + " Hz";
    else if (info.frames < 0)
        m_reading.failure = "read with no length";
    if (!ok())
        return;
    // Bounded before anything is allocated for the samples: the judged limit, the longest
    // sound at the rate libsndfile reads, and libsndfile's own count.
    m_framesToRead = std::min({static_cast<std::int64_t>(info.frames), wav.maxFrames,
                               std::int64_t{decoderLongestSeconds} * info.samplerate});
    m_block.resize(static_cast<std::size_t>(framesPerBlock * info.channels));
}

JudgedWavReader::~JudgedWavReader() {
    if (m_file)
        sf_close(m_file);
}

std::int64_t JudgedWavReader::read(std::int16_t* samples, std::int64_t frames) {
    if (!ok())
        return 0;
    frames = std::min({frames, framesPerBlock, m_framesToRead - m_framesRead});
    if (frames <= 0)
        return 0;
    // Read as floats at full scale +-1 whatever the codec (libsndfile reads floating-point
    // data as short without scaling it), then rounded and clipped to 16 bits.
    const sf_count_t got = sf_readf_float(m_file, m_block.data(), frames);
    if (got <= 0)
        return 0;
    const std::size_t count =
        static_cast<std::size_t>(got) * static_cast<std::size_t>(m_reading.channels);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = toInt16(m_block[i]);
    m_framesRead += got;
    return got;
}

DecoderReading readJudgedWav(const JudgedWav& wav) {
    return JudgedWavReader(wav).reading();
}

} // namespace dustmire::audio
