// The WAV player heard through a real PulseAudio server: every codec of the table reaches the
// null sink as its own samples, a second sound cuts the first, broken files only beep.
#include "platform/sound.h"
#include "pulse_sink.h"
#include "sox_sounds.h"
#include "temp_folder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace dustmire::testing {
namespace {

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// How closely a sound's length must be kept: 20 ms at the sink's rate, and the 1 ms a pause of
// the server may add that is too short to be told from the sound itself.
constexpr long twentyMs = sinkRate / 50 + sinkRate / 1000;

class SoundServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sink = std::make_unique<PulseSink>(); }
    static void TearDownTestSuite() { sink.reset(); }

    void SetUp() override {
        if (!sink->error().isEmpty())
            GTEST_SKIP() << sink->error().toStdString();
        if (!haveSox())
            GTEST_SKIP() << "sox is not installed";
        player = std::make_unique<WavPlayer>();
        player->setFallback([this] { ++beeps; });
        ASSERT_TRUE(player->hasOutput()) << "no output stream to " << sink->server().toStdString();
    }

    // Plays the file and records the sink until the sound has ended.
    std::vector<std::int16_t> playAndRecord(const QString& name) {
        SinkRecorder recorder;
        EXPECT_TRUE(recorder.started());
        player->play(name);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !player->isPlaying(); }, 5000));
        QTest::qWait(300); // the last samples travel through the server
        return recorder.stop();
    }

    static std::vector<std::int16_t> leftAtSinkRate(const QString& file) {
        const QByteArray raw = soxDecode(file, sinkRate, 2);
        std::vector<std::int16_t> left(static_cast<size_t>(raw.size()) / 4);
        for (size_t f = 0; f < left.size(); ++f)
            std::memcpy(&left[f], raw.constData() + 4 * f, 2);
        return left;
    }

    // Plays the file in the current folder and expects to hear its own samples: its length,
    // its energy and its shape from the onset, as sox decodes it.
    void expectHeardAsItsOwn(const QString& name) {
        const std::vector<std::int16_t> expected = leftAtSinkRate(folder.path() + '/' + name);
        const Span e = loudSpan(expected);
        // A server on a loaded machine now and then leaves a recording broken past what the
        // checks below forgive; such a recording is made again, at most twice. A codec played
        // wrong fails every time.
        for (int attempt = 1;; ++attempt) {
            const std::vector<std::int16_t> heard = playAndRecord(name);
            const Span h = loudSpan(heard);
            ASSERT_GT(h.size(), 0u) << "nothing was heard";
            const long length = static_cast<long>(soundingSamples(heard, h));
            const long expectedLength = static_cast<long>(soundingSamples(expected, e));
            const double energy = rms(heard, h) / rms(expected, e);
            // The sound is its own from its onset: its 50 ms stretches from the start match the
            // decoded samples (pauses a loaded server leaves in the recording are cut out of
            // both; the middle two of four stretches stand for the sound whatever one stretch
            // suffered).
            const std::vector<std::int16_t> heardSounding = soundingOnly(heard, h);
            const std::vector<std::int16_t> expectedSounding = soundingOnly(expected, e);
            std::vector<double> matches;
            for (size_t k = 0; k < 4; ++k)
                matches.push_back(bestCorrelation(heardSounding, expectedSounding,
                                                  k * sinkRate / 20, sinkRate / 20, 40));
            std::sort(matches.begin(), matches.end());
            const double match = (matches[1] + matches[2]) / 2;
            const bool good = std::abs(length - expectedLength) <= long(twentyMs) &&
                              std::abs(energy - 1.0) <= 0.12 && match > 0.9;
            if (good || attempt == 3) {
                EXPECT_NEAR(length, expectedLength, twentyMs) << "attempt " << attempt;
                EXPECT_NEAR(energy, 1.0, 0.12) << "energy, attempt " << attempt;
                EXPECT_GT(match, 0.9) << matches[0] << ' ' << matches[1] << ' ' << matches[2] << ' '
                                      << matches[3] << ", attempt " << attempt;
                break;
            }
        }
    }

    static inline std::unique_ptr<PulseSink> sink;
    TempCurrentFolder folder;
    std::unique_ptr<WavPlayer> player;
    int beeps = 0;
};

TEST_F(SoundServerTest, EveryCodecIsHeardAsItsOwnSamples) {
    int n = 0;
    for (const SoxCodec& codec : soxCodecs()) {
        SCOPED_TRACE(codec.name);
        const QString name = QStringLiteral("tone%1.wav").arg(n++);
        ASSERT_EQ(makeTone(folder.path() + '/' + name, codec, 0.25), QString());
        expectHeardAsItsOwn(name);
    }
    EXPECT_EQ(beeps, 0);
}

// The bundled pack's shot and end sounds are heard as they are.
TEST_F(SoundServerTest, TheBundledSoundsAreHeardAsTheirOwnSamples) {
    for (const char* name : {"Pli4.wav", "end.wav"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("DUSTMIRE_SOURCE_DIR") + "/data/" + name,
                                folder.path() + '/' + name));
        expectHeardAsItsOwn(QString::fromLatin1(name));
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(SoundServerTest, ASecondSoundCutsTheFirstAndStartsAtOnce) {
    const SoxCodec pcm16 = soxCodecs()[5];
    ASSERT_EQ(makeTone(folder.path() + "/long.wav", pcm16, 1.0, 440), QString());
    ASSERT_EQ(makeTone(folder.path() + "/short.wav", pcm16, 0.3, 880), QString());
    // A recording a loaded server has broken is made again, at most twice (see above).
    for (int attempt = 1;; ++attempt) {
        SinkRecorder recorder;
        ASSERT_TRUE(recorder.started());
        player->play(QStringLiteral("long.wav"));
        QTest::qWait(300);
        player->play(QStringLiteral("short.wav"));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !player->isPlaying(); }, 5000));
        QTest::qWait(120);
        const std::vector<std::int16_t> heard = recorder.stop();

        const Span span = loudSpan(heard);
        // About 300 ms of the first, then the 300 ms of the second: nothing of the first's rest.
        const size_t length = soundingSamples(heard, span);
        // The last 200 ms are the second sound's 880 Hz: twice as many zero crossings as 440 Hz.
        const std::vector<std::int16_t> sounding = soundingOnly(heard, span);
        int crossings = 0;
        for (size_t i = sounding.size() - sinkRate / 5 + 1; i < sounding.size(); ++i)
            crossings += (sounding[i - 1] < 0) != (sounding[i] < 0);
        const bool good = length > static_cast<size_t>(sinkRate * 45 / 100) &&
                          length < static_cast<size_t>(sinkRate * 75 / 100) &&
                          std::abs(crossings - 2 * 880 / 5) <= 20;
        if (good || attempt == 3) {
            EXPECT_GT(length, static_cast<size_t>(sinkRate * 45 / 100)) << "attempt " << attempt;
            EXPECT_LT(length, static_cast<size_t>(sinkRate * 75 / 100)) << "attempt " << attempt;
            EXPECT_NEAR(crossings, 2 * 880 / 5, 20) << "attempt " << attempt;
            break;
        }
    }
}

TEST_F(SoundServerTest, BrokenFilesBeepAndLeaveMemoryAsItWas) {
    const SoxCodec pcm16 = soxCodecs()[5];
    ASSERT_EQ(makeTone(folder.path() + "/good.wav", pcm16, 0.2), QString());
    QFile goodFile(folder.path() + "/good.wav");
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray good = goodFile.readAll();
    QByteArray huge = good;
    const quint32 claim = 600u << 20; // the data chunk claims 600 MB
    for (int i = 0; i < 4; ++i)
        huge[40 + i] = static_cast<char>((claim >> (8 * i)) & 0xff);
    QByteArray noChannels = good;
    noChannels[22] = 0;
    noChannels[23] = 0;
    folder.write(QStringLiteral("truncated.wav"), good.left(good.size() / 3));
    folder.write(QStringLiteral("text.wav"), QByteArray("just some words\n"));
    folder.write(QStringLiteral("channels.wav"), noChannels);
    folder.write(QStringLiteral("huge.wav"), huge);
    const QStringList broken{QStringLiteral("truncated.wav"), QStringLiteral("text.wav"),
                             QStringLiteral("channels.wav"), QStringLiteral("huge.wav"),
                             QStringLiteral("missing.wav")};

    for (const QString& name : broken)
        player->play(name);
    const long before = residentKilobytes();
    for (int round = 0; round < 40; ++round) {
        for (const QString& name : broken) {
            player->play(name);
            EXPECT_FALSE(player->isPlaying()) << name.toStdString();
        }
    }
    EXPECT_EQ(beeps, 41 * broken.size());
    EXPECT_LT(residentKilobytes() - before, 1024);

    // A broken file stops the sound playing, as any new sound does.
    player->play(QStringLiteral("good.wav"));
    EXPECT_TRUE(player->isPlaying());
    player->play(QStringLiteral("huge.wav"));
    EXPECT_FALSE(player->isPlaying());
}

} // namespace
} // namespace dustmire::testing
