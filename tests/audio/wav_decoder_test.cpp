// The decoder: every codec of the table comes out as the samples sox decodes from the same file.
#include "audio/wav_decoder.h"
#include "sox_sounds.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace dustmire::testing {
namespace {

using audio::DecodedSound;
using audio::decodeWav;

std::vector<std::int16_t> samplesOf(const QByteArray& raw) {
    std::vector<std::int16_t> samples(static_cast<size_t>(raw.size()) / 2);
    std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
    return samples;
}

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

class WavDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveSox())
            GTEST_SKIP() << "sox is not installed";
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(WavDecoderTest, EveryCodecDecodesToTheSamplesSoxDecodes) {
    for (const SoxCodec& codec : soxCodecs()) {
        SCOPED_TRACE(codec.name);
        const QString file = path(QStringLiteral("tone.wav"));
        QFile::remove(file);
        ASSERT_EQ(makeTone(file, codec, 0.3), QString());
        const std::vector<std::int16_t> expected = samplesOf(soxDecode(file));
        ASSERT_FALSE(expected.empty());

        const std::optional<DecodedSound> sound = decodeWav(local(file), 1 << 20);
        ASSERT_TRUE(sound.has_value());
        EXPECT_EQ(sound->channels, codec.channels);
        EXPECT_EQ(sound->sampleRate, codec.rate);
        // Block codecs may end on a part block: the same samples where both have them, and
        // lengths within one block.
        const size_t common = std::min(expected.size(), sound->samples.size());
        EXPECT_LE(std::max(expected.size(), sound->samples.size()) - common,
                  static_cast<size_t>(2048 * codec.channels));
        EXPECT_GE(common, static_cast<size_t>(codec.rate * codec.channels * 29 / 100));
        double error = 0, signal = 0;
        for (size_t i = 0; i < common; ++i) {
            const double d = double(sound->samples[i]) - double(expected[i]);
            error += d * d;
            signal += double(expected[i]) * expected[i];
        }
        // Decoders of one codec agree to the last bit or within rounding; a wrong codec,
        // swapped channels or a shifted start is off by more than the signal itself.
        EXPECT_LT(error, signal * 1e-4) << "signal-to-difference below 40 dB";
        EXPECT_GT(signal / double(common), 8000.0 * 8000.0) << "the tone is not there";
    }
}

TEST_F(WavDecoderTest, DecodingStopsAtTheLimitWhateverTheFileHolds) {
    const SoxCodec pcm16 = soxCodecs()[5];
    const QString file = path(QStringLiteral("long.wav"));
    ASSERT_EQ(makeTone(file, pcm16, 2.0), QString());
    const std::optional<DecodedSound> sound = decodeWav(local(file), 1000);
    ASSERT_TRUE(sound.has_value());
    EXPECT_EQ(sound->samples.size(), 1000u);
    EXPECT_LE(sound->samples.capacity(), 1000u);
}

TEST_F(WavDecoderTest, AFileLibsndfileCannotReadGivesNothing) {
    QFile text(path(QStringLiteral("text.wav")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("RIFF and then some words, no sound at all");
    text.close();
    EXPECT_FALSE(decodeWav(local(text.fileName()), 1 << 20).has_value());
    EXPECT_FALSE(decodeWav(local(path(QStringLiteral("missing.wav"))), 1 << 20).has_value());
}

} // namespace
} // namespace dustmire::testing
