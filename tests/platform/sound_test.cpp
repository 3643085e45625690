// The WAV player: never blocks, falls back to the system sound for a missing or broken file,
// and is silent without its module or a sound server.
#include "game_folder.h"

#include "platform/sound.h"
#include "runtime/cp1251.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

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
    folder.write(QStringLiteral("Pli4.wav"), wavFile(4410));
    QElapsedTimer clock;
    clock.start();
    player.play(QStringLiteral("Pli4.wav"));
    player.play(QStringLiteral("pli4.WAV")); // found whatever the letter case, replaces the first
    EXPECT_LT(clock.elapsed(), 1000);
    // Without an audio device the sound is silent; either way it ends on its own.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !player.isPlaying(); }, 3000));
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
    qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(folder.path()) + "/none");
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    {
        WavPlayer unheard;
        unheard.setFallback([this] { ++beeps; });
        QElapsedTimer clock;
        clock.start();
        unheard.prepare();
        unheard.play(QStringLiteral("Pli4.wav"));
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_FALSE(unheard.hasOutput());
        EXPECT_FALSE(unheard.isPlaying());
        EXPECT_EQ(unheard.lengthMs(), 0);
    }
    EXPECT_EQ(beeps, 0);
    server.isNull() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", server);
    driver.isNull() ? qunsetenv("SDL_AUDIODRIVER") : qputenv("SDL_AUDIODRIVER", driver);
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
