// The WAV header reader: what a file holds and whether the game plays it, from the header alone.
#include "packfiles/wav_header.h"
#include "sox_sounds.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace dustmire::testing {
namespace {

// Each test gets its own `dir`, a fresh temporary directory removed with the fixture. SetUp skips
// the test when `haveSox()` is false, because the tones come from `makeTone`.
class WavHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveSox())
            GTEST_SKIP() << "sox is not installed";
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // This uses EXPECT rather than ASSERT because gtest's ASSERT macros can only appear in
    // functions returning void; a file that fails to open is reported, and its read gives no
    // bytes.
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // An ASSERT here returns only from this helper, so the calling test goes on and then reads
    // whatever the file holds.
    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

// Writes little-endian, as WAV fields are: 600u << 20 is 0x25800000 and lands as bytes 00 00 80
// 25. Neither helper grows the array, so the four (or two) bytes must already exist.
void put32(QByteArray& bytes, int at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}
void put16(QByteArray& bytes, int at, quint16 value) {
    bytes[at] = static_cast<char>(value & 0xff);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

TEST_F(WavHeaderTest, EveryCodecTheGamePlaysIsReadWithItsFormatAndLength) {
    for (const SoxCodec& codec : soxCodecs()) {
        SCOPED_TRACE(codec.name);
        const QString file = path(QStringLiteral("tone.wav"));
        // Removing first means a failed `makeTone` cannot leave the previous codec's tone to be
        // read.
        QFile::remove(file);
        ASSERT_EQ(makeTone(file, codec, 0.5), QString());
        const WavHeader header = readWavHeader(file);
        EXPECT_TRUE(header.playable()) << header.problem.toStdString();
        EXPECT_EQ(header.channels, codec.channels);
        EXPECT_EQ(header.sampleRate, codec.rate);
        EXPECT_NE(header.codec, WavCodec::Unknown);
        // Block codecs round up to a whole block: never shorter, at most one block longer.
        EXPECT_GE(header.durationMs, 499);
        // One block is up to 2048 sample frames; in integer milliseconds that is 2048 * 1000 /
        // 22050 = 92 at 22050 Hz, so the bound there is 592.
        EXPECT_LE(header.durationMs, 500 + 2048 * 1000 / codec.rate);
    }
}

// Each case turns a copy of the good file into a bad one. `problem` must appear somewhere in the
// report.
struct BadFile {
    const char* what;
    std::function<QByteArray(const QByteArray& good)> make;
    const char* problem; // a word of the report
};

TEST_F(WavHeaderTest, BrokenAndOversizedFilesAreRefusedFromTheHeader) {
    const SoxCodec pcm16 = soxCodecs()[5]; // 16-bit mono 22050: the data chunk at byte 36
    ASSERT_EQ(makeTone(path(QStringLiteral("good.wav")), pcm16, 0.2), QString());
    const QByteArray good = read(QStringLiteral("good.wav"));
    // In this header the format tag is at 20, channels at 22, sample rate at 24, block size at 32
    // and the data size at 40. This check guards that layout, which every offset below depends on.
    ASSERT_EQ(good.mid(36, 4), "data");

    const BadFile cases[] = {
        {"text", [](const QByteArray&) { return QByteArray("Hello, this is not a sound.\n"); },
         "not a WAV"},
        {"empty", [](const QByteArray&) { return QByteArray(); }, "not a WAV"},
        {"cut inside the header", [](const QByteArray& g) { return g.left(30); }, "cut short"},
        {"cut inside the samples", [](const QByteArray& g) { return g.left(g.size() / 2); },
         "cut short"},
        {"header claims 600 MB",
         [](QByteArray g) {
             put32(g, 40, 600u << 20);
             return g;
         },
         "cut short"},
        {"zero channels",
         [](QByteArray g) {
             put16(g, 22, 0);
             return g;
         },
         "0 channels"},
        {"MP3 inside WAV",
         [](QByteArray g) {
             // 0x55 is the WAVE format tag for MPEG Layer 3.
             put16(g, 20, 0x55);
             return g;
         },
         "MPEG"},
        {"sample rate 0",
         [](QByteArray g) {
             put32(g, 24, 0);
             return g;
         },
         "sample rate"},
        {"block size 0",
         [](QByteArray g) {
             put16(g, 32, 0);
             return g;
         },
         "block size"},
        {"no format chunk",
         [](QByteArray g) {
             // Renames the "fmt " chunk, so no format chunk is found.
             g.replace(12, 4, "junk");
             return g;
         },
         "format chunk"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same file; opening it write-only truncates it first.
        write(QStringLiteral("bad.wav"), c.make(good));
        const WavHeader header = readWavHeader(path(QStringLiteral("bad.wav")));
        EXPECT_FALSE(header.playable());
        EXPECT_TRUE(header.problem.contains(QString::fromLatin1(c.problem)))
            << header.problem.toStdString();
    }
    // A file that does not exist is refused as well.
    EXPECT_FALSE(readWavHeader(path(QStringLiteral("missing.wav"))).playable());
}

TEST_F(WavHeaderTest, ASoundOverTheLimitsIsRefusedWithoutReadingIt) {
    // 61 s at the lowest rate: small on disk, one second over the longest sound.
    const SoxCodec slow{"8-bit mono 1000", {"-e", "unsigned-integer", "-b", "8"}, 1, 1000};
    // At 1000 Hz and 8-bit mono, 61 s is only 61000 bytes of samples, so the file is small and
    // only the duration can be what refuses it.
    ASSERT_EQ(makeTone(path(QStringLiteral("long.wav")), slow, wavLongestSeconds + 1, 100),
              QString());
    const WavHeader longOne = readWavHeader(path(QStringLiteral("long.wav")));
    EXPECT_FALSE(longOne.playable());
    EXPECT_TRUE(longOne.problem.contains(QStringLiteral("at most 60 s")))
        << longOne.problem.toStdString();

    // Exactly the longest sound still plays.
    ASSERT_EQ(makeTone(path(QStringLiteral("just.wav")), slow, wavLongestSeconds, 100), QString());
    EXPECT_TRUE(readWavHeader(path(QStringLiteral("just.wav"))).playable());

    // 8 channels of IMA ADPCM at 384 kHz, 9 MB on disk: 6 s, 37 MB once decoded.
    QByteArray wide("RIFF\0\0\0\0WAVEfmt \x14\0\0\0", 20);
    // This pads to 40 bytes: the 20-byte format chunk spans offsets 20 to 39. The byte rate at 28
    // stays zero.
    wide += QByteArray(20, '\0');
    // 0x11 is IMA ADPCM. With 8 channels and 2048-byte blocks, each block holds (2048 - 4 * 8) * 8
    // / (4 * 8) + 1 = 505 frames, matching the value written at 38.
    put16(wide, 20, 0x11);
    put16(wide, 22, 8);
    put32(wide, 24, 384000);
    put16(wide, 32, 2048);
    put16(wide, 34, 4);
    put16(wide, 36, 2);
    put16(wide, 38, 505);
    const int dataBytes = 9 << 20;
    wide += QByteArray("data\0\0\0\0", 8);
    // The data chunk's id sits at 40 and its size at 44.
    put32(wide, 44, dataBytes);
    wide += QByteArray(dataBytes, '\0');
    write(QStringLiteral("wide.wav"), wide);
    const WavHeader wideOne = readWavHeader(path(QStringLiteral("wide.wav")));
    EXPECT_EQ(wideOne.channels, 8);
    EXPECT_FALSE(wideOne.playable());
    // 9 << 20 bytes is 4608 blocks of 505 frames, about 6 s at 384 kHz. That is under the duration
    // limit, so the refusal must come from the decoded size: 2327040 frames * 8 channels * 2
    // bytes, about 37 MB.
    EXPECT_TRUE(wideOne.problem.contains(QStringLiteral("MB"))) << wideOne.problem.toStdString();
}

} // namespace
} // namespace dustmire::testing
