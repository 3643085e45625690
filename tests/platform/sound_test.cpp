// The WAV player: never blocks, falls back to the system sound for a missing or broken file,
// and is silent without its module or a sound server.
#include "game_folder.h"

#include "platform/sound.h"
#include "runtime/cp1251.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace dustmire::testing {
namespace {

// A short WAV file: 16-bit mono at 22050 Hz, `samples` samples of a square wave.
QByteArray wavFile(int samples) {
    QByteArray data;
    for (int i = 0; i < samples; ++i) {
        const qint16 value = (i / 50) % 2 ? 8000 : -8000;
        data.append(static_cast<char>(value & 0xff));
        data.append(static_cast<char>((value >> 8) & 0xff));
    }
    auto le = [](QByteArray& out, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    QByteArray file("RIFF");
    le(file, 36 + static_cast<quint32>(data.size()), 4);
    file += "WAVEfmt ";
    le(file, 16, 4);
    le(file, 1, 2);
    le(file, 1, 2);
    le(file, 22050, 4);
    le(file, 44100, 4);
    le(file, 2, 2);
    le(file, 16, 2);
    file += "data";
    le(file, static_cast<quint32>(data.size()), 4);
    return file + data;
}

class WavPlayerTest : public ::testing::Test {
protected:
    WavPlayerTest() {
        player.setFallback([this] { ++beeps; });
    }

    GameFolder folder;
    WavPlayer player;
    int beeps = 0;
};

TEST_F(WavPlayerTest, AMissingOrBrokenFileGivesTheSystemSoundAndTheGameGoesOn) {
    folder.write(QStringLiteral("broken.wav"), QByteArray("not a sound at all"));
    folder.write(QStringLiteral("empty.wav"), QByteArray());
    for (const char* name : {"missing.wav", "broken.wav", "empty.wav"}) {
        SCOPED_TRACE(name);
        const int before = beeps;
        player.play(QString::fromLatin1(name));
        EXPECT_EQ(beeps, before + 1);
        EXPECT_FALSE(player.isPlaying());
    }
}

TEST_F(WavPlayerTest, AGoodFileStartsWithoutBlockingAndWithoutTheSystemSound) {
    folder.write(QStringLiteral("Pli4.wav"), wavFile(3 * 22050)); // 3 s
    // The module loads first (as the fight window's load has it do), however long a busy
    // machine takes; playing must then never wait for the sound: both plays return long before
    // the first could have played half of itself.
    player.prepare();
    player.hasOutput();
    QElapsedTimer clock;
    clock.start();
    player.play(QStringLiteral("Pli4.wav"));
    player.play(QStringLiteral("pli4.WAV")); // found whatever the letter case, replaces the first
    EXPECT_LT(clock.elapsed(), 1500);
    // Without an audio device the sound is silent; either way it ends on its own.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !player.isPlaying(); }, 30000));
    EXPECT_EQ(beeps, 0);
}

TEST_F(WavPlayerTest, WithoutItsModuleTheGameIsSilentAndBrokenFilesStillBeep) {
    folder.write(QStringLiteral("Pli4.wav"), wavFile(4410));
    folder.write(QStringLiteral("broken.wav"), QByteArray("not a sound at all"));
    WavPlayer alone({folder.path() + QStringLiteral("/no-module-here")});
    int beeped = 0;
    alone.setFallback([&beeped] { ++beeped; });
    alone.play(QStringLiteral("Pli4.wav"));
    EXPECT_FALSE(alone.hasOutput());
    EXPECT_FALSE(alone.isPlaying());
    EXPECT_EQ(alone.lengthMs(), 0);
    EXPECT_EQ(beeped, 0);
    alone.play(QStringLiteral("broken.wav"));
    EXPECT_EQ(beeped, 1);
}

TEST_F(WavPlayerTest, WithoutASoundServerTheGameIsSilentAndGoesOn) {
    folder.write(QStringLiteral("Pli4.wav"), wavFile(4410));
    const QByteArray server = qgetenv("PULSE_SERVER");
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    // The floor: the same start with SDL's dummy output, which needs no server, timed beside it.
    qint64 floor = 0;
    {
        qputenv("SDL_AUDIODRIVER", "dummy");
        WavPlayer dummy;
        QElapsedTimer clock;
        clock.start();
        dummy.prepare();
        dummy.hasOutput();
        floor = clock.elapsed();
    }
    qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(folder.path()) + "/none");
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    {
        WavPlayer unheard;
        unheard.setFallback([this] { ++beeps; });
        QElapsedTimer clock;
        clock.start();
        unheard.prepare();
        unheard.play(QStringLiteral("Pli4.wav"));
        // No waiting for a server that is not there: about as quick as an output that needs none.
        EXPECT_LT(clock.elapsed(), floor + 2000) << "the dummy output took " << floor << " ms";
        EXPECT_FALSE(unheard.hasOutput());
        EXPECT_FALSE(unheard.isPlaying());
        EXPECT_EQ(unheard.lengthMs(), 0);
    }
    EXPECT_EQ(beeps, 0);
    server.isNull() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", server);
    driver.isNull() ? qunsetenv("SDL_AUDIODRIVER") : qputenv("SDL_AUDIODRIVER", driver);
}

// The sounds named when the output is readied are decoded then, on the loading thread: their
// first play takes what was decoded, which the file changed since shows (SDL's dummy driver
// stands in for a device and plays in real time).
TEST_F(WavPlayerTest, SoundsNamedAheadAreDecodedWhileTheOutputGetsReady) {
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "dummy");
    folder.write(QStringLiteral("Pli4.wav"), wavFile(3 * 22050)); // 3 s
    folder.write(QStringLiteral("other.wav"), wavFile(3 * 22050));
    {
        WavPlayer ready;
        ready.setFallback([this] { ++beeps; });
        ready.prepare({QStringLiteral("Pli4.wav")});
        ASSERT_TRUE(ready.hasOutput());
        // Both files now hold a tenth of a second; only the one named ahead was decoded before.
        folder.write(QStringLiteral("Pli4.wav"), wavFile(2205));
        folder.write(QStringLiteral("other.wav"), wavFile(2205));
        ready.play(QStringLiteral("other.wav"));
        EXPECT_TRUE(QTest::qWaitFor([&ready] { return !ready.isPlaying(); }, 2500));
        ready.play(QStringLiteral("Pli4.wav"));
        QTest::qWait(1000);
        EXPECT_TRUE(ready.isPlaying()); // the three seconds decoded ahead
    }
    EXPECT_EQ(beeps, 0);
    driver.isNull() ? qunsetenv("SDL_AUDIODRIVER") : qputenv("SDL_AUDIODRIVER", driver);
}

// With no sound server and no sound card, SDL's last resort is ALSA, whose library would write
// its own complaints to the terminal; the game stays silent without a word from it.
TEST_F(WavPlayerTest, WithoutAnyOutputNothingIsWrittenToTheTerminal) {
    folder.write(QStringLiteral("Pli4.wav"), wavFile(4410));
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    const QByteArray config = qgetenv("ALSA_CONFIG_PATH");
    qputenv("SDL_AUDIODRIVER", "alsa");
    // A configuration with no default device: what a machine without a sound card has.
    folder.write(QStringLiteral("asound.conf"), QByteArray("# no devices\n"));
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(folder.path() + QStringLiteral("/asound.conf")));
    const QString errors = folder.path() + QStringLiteral("/stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file =
        ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    ::close(file);
    {
        WavPlayer unheard;
        unheard.prepare();
        unheard.play(QStringLiteral("Pli4.wav"));
        EXPECT_FALSE(unheard.hasOutput());
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    driver.isNull() ? qunsetenv("SDL_AUDIODRIVER") : qputenv("SDL_AUDIODRIVER", driver);
    config.isNull() ? qunsetenv("ALSA_CONFIG_PATH") : qputenv("ALSA_CONFIG_PATH", config);
    QFile written(errors);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), "");
}

// A pack made on Windows of old names its sounds in code page 1251; unpacked without
// conversion, the name on disk is those bytes, which are no UTF-8.
TEST_F(WavPlayerTest, ASoundNamedInCodePage1251IsFoundAndJudged) {
    const QByteArray good = encodeCp1251(QStringLiteral("Выстрел.wav"));
    const QByteArray broken = encodeCp1251(QStringLiteral("Сломан.wav"));
    for (const auto& [name, bytes] :
         {std::pair{good, wavFile(4410)}, std::pair{broken, QByteArray("no sound")}}) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    player.play(QStringLiteral("выстрел.WAV"));
    EXPECT_EQ(beeps, 0);
    player.play(QStringLiteral("Сломан.wav"));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !player.isPlaying(); }, 3000));
    ::unlink(good.constData());
    ::unlink(broken.constData());
}

} // namespace
} // namespace dustmire::testing
