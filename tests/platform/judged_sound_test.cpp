// One judgement of a sound file: the header check and libsndfile read the same bytes, agree on
// what they hold or the file gives the beep, and the decoder turns them into the stream's format
// a block at a time within bounds fixed before anything is allocated.
#include "audio/stream_decoding.h"
#include "audio/wav_decoder.h"
#include "hostile_wavs.h"
#include "packfiles/wav_header.h"
#include "sox_sounds.h"
#include "temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstring>

namespace dustmire::testing {
namespace {

const WavDecoderReading libsndfile = &audio::readJudgedWav;

std::vector<std::int16_t> samplesOf(const QByteArray& raw) {
    std::vector<std::int16_t> samples(static_cast<size_t>(raw.size()) / 2);
    std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
    return samples;
}

// Every sample the decoder reads from a judged file.
std::vector<std::int16_t> decodeAll(const SoundJudgement& judged) {
    audio::JudgedWavReader reader(judgedWav(judged.header, judged.file->handle()));
    EXPECT_TRUE(reader.ok()) << reader.reading().failure;
    std::vector<std::int16_t> samples;
    std::vector<std::int16_t> block(4096 * 8);
    while (const std::int64_t got = reader.read(block.data(), 4096))
        samples.insert(samples.end(), block.begin(),
                       block.begin() + got * reader.reading().channels);
    return samples;
}

double rmsOf(const std::vector<std::int16_t>& samples) {
    double sum = 0;
    for (const std::int16_t s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

class JudgedSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveSox())
            GTEST_SKIP() << "sox is not installed";
    }
    QString path(const QString& name) const { return folder.path() + '/' + name; }
    TempCurrentFolder folder;
};

TEST_F(JudgedSoundTest, EveryCodecIsJudgedAlikeAndDecodesToTheSamplesSoxDecodes) {
    for (const SoxCodec& codec : soxCodecs()) {
        SCOPED_TRACE(codec.name);
        QFile::remove(path(QStringLiteral("tone.wav")));
        ASSERT_EQ(makeTone(path(QStringLiteral("tone.wav")), codec, 0.3), QString());
        const SoundJudgement judged = judgeSound(QStringLiteral("tone.wav"), libsndfile);
        ASSERT_TRUE(judged.plays()) << judged.problem.toStdString();
        const std::vector<std::int16_t> expected =
            samplesOf(soxDecode(path(QStringLiteral("tone.wav"))));
        const std::vector<std::int16_t> decoded = decodeAll(judged);
        // Block codecs may end on a part block: the same samples where both have them, and
        // lengths within one block.
        const size_t common = std::min(expected.size(), decoded.size());
        EXPECT_LE(std::max(expected.size(), decoded.size()) - common,
                  static_cast<size_t>(2048 * codec.channels));
        EXPECT_GE(common, static_cast<size_t>(codec.rate * codec.channels * 29 / 100));
        double error = 0, signal = 0;
        for (size_t i = 0; i < common; ++i) {
            const double d = double(decoded[i]) - double(expected[i]);
            error += d * d;
            signal += double(expected[i]) * expected[i];
        }
        // Decoders of one codec agree to the last bit or within rounding; a wrong codec,
        // swapped channels or a shifted start is off by more than the signal itself.
        EXPECT_LT(error, signal * 1e-4) << "signal-to-difference below 40 dB";
        EXPECT_GT(signal / double(common), 8000.0 * 8000.0) << "the tone is not there";

        // In the stream's format: the sound's own length at 44.1 kHz stereo, as loud as sox
        // makes it at that rate.
        const auto stream = audio::decodeForStream(judgedWav(judged.header, judged.file->handle()));
        ASSERT_TRUE(stream);
        const size_t frames = decoded.size() / static_cast<size_t>(codec.channels);
        const size_t streamFrames = (frames * 44100 + codec.rate - 1) / codec.rate;
        EXPECT_EQ(stream->size(), 2 * streamFrames);
        EXPECT_LE(stream->capacity(), 2 * streamFrames + 2 * (44100 / codec.rate + 1));
        const std::vector<std::int16_t> resampled =
            samplesOf(soxDecode(path(QStringLiteral("tone.wav")), 44100, 2));
        EXPECT_NEAR(rmsOf(*stream) / rmsOf(resampled), 1.0, 0.1);
    }
}

TEST_F(JudgedSoundTest, DecodingStopsAtTheLimitWhateverTheFileHolds) {
    ASSERT_EQ(makeTone(path(QStringLiteral("long.wav")), soxCodecs()[5], 2.0), QString());
    const SoundJudgement judged = judgeSound(QStringLiteral("long.wav"), libsndfile);
    ASSERT_TRUE(judged.plays());
    audio::JudgedWav wav = judgedWav(judged.header, judged.file->handle());
    wav.maxFrames = 1000;
    audio::JudgedWavReader reader(wav);
    std::vector<std::int16_t> block(4096);
    EXPECT_EQ(reader.read(block.data(), 4096), 1000);
    EXPECT_EQ(reader.read(block.data(), 4096), 0);
    const auto stream = audio::decodeForStream(wav);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->size(), 2u * ((1000 * 44100 + 22049) / 22050));
}

// A fact chunk that declares 2 bytes hides a second format chunk from the walk by declared
// sizes; libsndfile, reading the whole file itself, took 4 and decoded the hidden one.
TEST_F(JudgedSoundTest, AFormatChunkHiddenFromTheCheckIsNeverDecoded) {
    for (const quint32 hiddenRate : {1u, 12u}) {
        SCOPED_TRACE(hiddenRate);
        const WavFormat judgedFormat{1, 1, 8000, 16, 2};
        const WavFormat hidden{1, 8, hiddenRate, 16, 16};
        ASSERT_TRUE(writeWav(path(QStringLiteral("Pli4.wav")),
                             hiddenFormatWavHead(judgedFormat, hidden, 16000), 16000));
        // The file is what it claims to be: libsndfile opening it by its name reads the hidden
        // format.
        SF_INFO info{};
        SNDFILE* whole = sf_open(QFile::encodeName(path(QStringLiteral("Pli4.wav"))).constData(),
                                 SFM_READ, &info);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(info.channels, 8);
        EXPECT_EQ(info.samplerate, static_cast<int>(hiddenRate));
        sf_close(whole);

        // Judged, only the judged bytes reach libsndfile: 1 s of mono at 8000 Hz.
        const SoundJudgement judged = judgeSound(QStringLiteral("Pli4.wav"), libsndfile);
        ASSERT_TRUE(judged.plays()) << judged.problem.toStdString();
        EXPECT_EQ(judged.header.channels, 1);
        EXPECT_EQ(judged.header.durationMs, 1000);
        const auto stream = audio::decodeForStream(judgedWav(judged.header, judged.file->handle()));
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->size(), 2u * 44100);
    }
}

struct Disagreement {
    const char* what;
    QByteArray head;
    qint64 dataBytes;
    const char* problem;
};

TEST_F(JudgedSoundTest, AFileTheDecoderReadsOtherwiseGivesTheBeepWithTheReason) {
    QByteArray extensible = plainWavHead({0xfffe, 1, 22050, 16, 2}, 4410);
    // A WAVE_FORMAT_EXTENSIBLE chunk whose sub-format starts as PCM's and goes on as no codec.
    QByteArray extension =
        QByteArray::fromHex("1600100004000000") + QByteArray("\x01\0", 2) + QByteArray(14, '\x77');
    extensible.insert(20 + 16, extension);
    extensible[16] = 40;
    const Disagreement cases[] = {
        {"16-bit PCM in blocks of one byte", plainWavHead({1, 1, 22050, 16, 1}, 4410), 4410,
         "otherwise"},
        {"IMA ADPCM of 3 bits", plainWavHead({0x11, 1, 22050, 3, 256}, 4096), 4096, "decoder"},
        {"an extensible format of no known codec", extensible, 4410, "decoder"},
    };
    for (const Disagreement& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeWav(path(QStringLiteral("odd.wav")), c.head, c.dataBytes));
        EXPECT_TRUE(judgeSound(QStringLiteral("odd.wav")).plays()) << "the header alone passes it";
        const SoundJudgement judged = judgeSound(QStringLiteral("odd.wav"), libsndfile);
        EXPECT_FALSE(judged.plays());
        EXPECT_TRUE(judged.problem.contains(QString::fromLatin1(c.problem)))
            << judged.problem.toStdString();
    }
}

TEST_F(JudgedSoundTest, WhatIsKeptOfASoundIsBoundedByItsLengthAtTheStreamsRate) {
    // 8 channels at 384 kHz up to the decoded cap (5.5 s), and 60 s of mono near the cap: the
    // stream's copy is the only one, 44.1 kHz stereo.
    struct Case {
        WavFormat format;
        qint64 dataBytes;
        double seconds;
    };
    const Case cases[] = {
        {{1, 8, 384000, 16, 16}, wavLargestDecodedBytes, 32.0 * 1024 * 1024 / 16 / 384000},
        {{1, 1, 262144, 16, 2}, 60LL * 262144 * 2, 60.0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeWav(path(QStringLiteral("big.wav")), plainWavHead(c.format, c.dataBytes),
                             c.dataBytes, /*silent=*/true));
        const SoundJudgement judged = judgeSound(QStringLiteral("big.wav"), libsndfile);
        ASSERT_TRUE(judged.plays()) << judged.problem.toStdString();
        const auto stream = audio::decodeForStream(judgedWav(judged.header, judged.file->handle()));
        ASSERT_TRUE(stream);
        EXPECT_NEAR(double(stream->size()) / (2 * 44100), c.seconds, 0.001);
        EXPECT_LE(stream->capacity(), audio::mostStreamSamples());
    }
}

} // namespace
} // namespace dustmire::testing

namespace dustmire::testing {
namespace {

// The bundled shot and end sounds come out in the stream's format as sox converts them: the
// same length and the same samples, within the two resamplers' differences.
TEST_F(JudgedSoundTest, TheBundledSoundsConvertAsSoxConvertsThem) {
    for (const char* name : {"Pli4.wav", "end.wav"}) {
        SCOPED_TRACE(name);
        const QString bundled = qEnvironmentVariable("DUSTMIRE_SOURCE_DIR") + "/data/" + name;
        ASSERT_TRUE(QFile::copy(bundled, path(QString::fromLatin1(name))));
        const SoundJudgement judged = judgeSound(QString::fromLatin1(name), libsndfile);
        ASSERT_TRUE(judged.plays()) << judged.problem.toStdString();
        const auto stream = audio::decodeForStream(judgedWav(judged.header, judged.file->handle()));
        ASSERT_TRUE(stream);
        const std::vector<std::int16_t> expected = samplesOf(soxDecode(bundled, 44100, 2));
        EXPECT_NEAR(double(stream->size()), double(expected.size()), 4.0);
        const size_t common = std::min(stream->size(), expected.size());
        double error = 0, signal = 0;
        for (size_t i = 0; i < common; ++i) {
            const double d = double((*stream)[i]) - double(expected[i]);
            error += d * d;
            signal += double(expected[i]) * expected[i];
        }
        // SDL's resampler and sox's differ by about 20 dB on these sounds; a wrong codec, a
        // shift or a lost block is off by the signal itself.
        EXPECT_LT(error, signal * 0.03) << "signal-to-difference below 15 dB";
    }
}

} // namespace
} // namespace dustmire::testing
