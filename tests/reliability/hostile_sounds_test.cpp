// Sounds a hostile pack might hold, against the real game with a real sound server and against
// the real pack checker: each plays sanely or gives the beep, the game goes on, quickly and
// small, and the checker says what the game does.
#include "child_process.h"
#include "hostile_wavs.h"
#include "pulse_sink.h"
#include "runtime/cp1251.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace dustmire;
using namespace dustmire::testing;

namespace {

constexpr qint64 decodedCap = 32LL * 1024 * 1024;

struct HostileSound {
    const char* name;
    QByteArray head; // Pli4.wav up to its data chunk's header
    qint64 dataBytes;
    bool plays;                        // played, or the beep
    const char* checkerSays = nullptr; // the checker's words for a sound it refuses
    int sheetSide = 256;               // the sprite sheet's width and height
};

std::vector<HostileSound> cases() {
    const WavFormat oneSecondMono{1, 1, 8000, 16, 2};
    return {
        // A 2-byte fact chunk hides a format of 8 channels at 1 or 12 Hz from the header check;
        // only the judged one is decoded: a second of mono.
        {"HiddenFormatAt1Hz", hiddenFormatWavHead(oneSecondMono, {1, 8, 1, 16, 16}, 16000), 16000,
         true},
        {"HiddenFormatAt12Hz", hiddenFormatWavHead(oneSecondMono, {1, 8, 12, 16, 16}, 16000), 16000,
         true},
        // Judged at the cap (43.7 s of mono at 384 kHz); read whole, the file is 8 channels of
        // IMA ADPCM, four times the cap once decoded.
        {"PastTheCapOnlyByAHiddenFormat",
         hiddenFormatWavHead({1, 1, 384000, 16, 2}, {0x11, 8, 384000, 4, 2048}, decodedCap),
         decodedCap, true},
        // 8-bit PCM in blocks of 2 bytes: the header counts 43.7 s and 32 MB decoded,
        // libsndfile 87 s and 64 MB.
        {"PastTheCapByTheDecodersReading", plainWavHead({1, 1, 384000, 8, 2}, decodedCap),
         decodedCap, false, "the decoder reads it otherwise"},
        {"EightChannelsAt384kHzAtTheCap", plainWavHead({1, 8, 384000, 16, 16}, decodedCap),
         decodedCap, true},
        // The memory promise: the longest sound the game keeps (60 s, 10.6 MB in the stream's
        // format) from a file just under the cap, with a sheet at the picture budget.
        {"LongestSoundWithASheetAtThePictureBudget",
         plainWavHead({1, 1, 262144, 16, 2}, 60LL * 262144 * 2), 60LL * 262144 * 2, true, nullptr,
         4096},
    };
}

// The game, run until the sound named ahead has been judged and decoded, then a little longer.
struct GameRun {
    bool markSeen = false;     // the sound was decoded or refused
    bool decoded = false;      // decoded ahead, to be played
    bool stillRunning = false; // after the mark and a pause
    double secondsToMark = 0;
    long peakKilobytes = 0; // VmHWM while it ran
    QString standardError;
};

long peakOf(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

GameRun runGame(const QString& game, const QString& folder) {
    GameRun run;
    const QByteArray trace = QFile::encodeName(folder + QStringLiteral("/trace.txt"));
    const QByteArray errors = QFile::encodeName(folder + QStringLiteral("/stderr.txt"));
    const QByteArray program = QFile::encodeName(game);
    const QByteArray where = QFile::encodeName(folder);
    QByteArray traceVariable = "DUSTMIRE_TRACE=" + trace;
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = ::open(errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        if (chdir(where.constData()) != 0)
            _exit(127);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("DUSTMIRE_CHOOSE_ROW", "0", 1);
        putenv(traceVariable.data());
        execl(program.constData(), program.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    while (clock.elapsed() < 15000) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        QFile marks(QString::fromLocal8Bit(trace));
        if (marks.open(QIODevice::ReadOnly)) {
            const QByteArray text = marks.readAll();
            if (text.contains("sound decoded ahead") || text.contains("sound refused ahead") ||
                text.contains("sound not decoded ahead")) {
                run.markSeen = true;
                run.decoded = text.contains("sound decoded ahead");
                run.secondsToMark = clock.elapsed() / 1000.0;
                break;
            }
        }
        QThread::msleep(5);
    }
    if (!ended) {
        QThread::msleep(300); // the game goes on after the sound
        run.stillRunning = waitpid(pid, &status, WNOHANG) == 0;
        run.peakKilobytes = peakOf(pid);
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    QFile err(QString::fromLocal8Bit(errors));
    if (err.open(QIODevice::ReadOnly))
        run.standardError = QString::fromLocal8Bit(err.readAll());
    return run;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A sheet of `side` x `side` pixels, every pixel opaque: at 4096 it takes the whole picture
// budget (64 MB) once decoded.
QByteArray sheet(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(qRgb(90, 40, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class HostileSounds : public ::testing::TestWithParam<HostileSound> {
protected:
    static void SetUpTestSuite() { sink = std::make_unique<PulseSink>(); }
    static void TearDownTestSuite() { sink.reset(); }
    void SetUp() override {
        if (!sink->error().isEmpty())
            GTEST_SKIP() << sink->error().toStdString();
    }
    static inline std::unique_ptr<PulseSink> sink;
};

} // namespace

TEST_P(HostileSounds, PlaySanelyOrBeepAndTheGameGoesOn) {
    const HostileSound& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write(dir.filePath(QStringLiteral("Vop_main.ini")),
          encodeCp1251(QStringLiteral("Чужой,opp.txt\r\n")));
    write(dir.filePath(QStringLiteral("opp.txt")),
          encodeCp1251(QStringLiteral("Width    =64\r\nHeight   =80\r\nSpeed    =50\r\n"
                                      "Frames   =4\r\nHealth   =30\r\nPicture  =sheet.png\r\n")));
    write(dir.filePath(QStringLiteral("sheet.png")), sheet(c.sheetSide));
    ASSERT_TRUE(writeWav(dir.filePath(QStringLiteral("Pli4.wav")), c.head, c.dataBytes,
                         /*silent=*/c.dataBytes > (1 << 20)));

    const GameRun run =
        runGame(qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/dustmire"), dir.path());
    std::printf("%s: %s after %.2f s, peak %ld KB\n", c.name,
                !run.markSeen ? "no sound judged"
                : run.decoded ? "decoded"
                              : "refused",
                run.secondsToMark, run.peakKilobytes);
    ASSERT_TRUE(run.markSeen) << run.standardError.toStdString();
    EXPECT_EQ(run.decoded, c.plays);
    EXPECT_TRUE(run.stillRunning) << run.standardError.toStdString();
    EXPECT_FALSE(run.standardError.contains(QStringLiteral("Run-time error")))
        << run.standardError.toStdString();
#ifndef DUSTMIRE_SANITIZED
    EXPECT_LT(run.secondsToMark, 2.0);
    EXPECT_LT(run.peakKilobytes, 200 * 1024);
#endif

    // The checker judges the sound as the game does.
    const auto checked = child::runChild(
        qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/dustmire-check"), {dir.path()},
        dir.path(), {}, 15.0, /*captureStandardOutput=*/true);
    ASSERT_TRUE(checked.finished);
    std::printf("%s (checker): exit %d after %.2f s, peak %ld KB\n", c.name, checked.exitStatus,
                checked.seconds, checked.peakKilobytes);
    if (c.plays) {
        EXPECT_FALSE(checked.standardError.contains(QStringLiteral("Pli4.wav")))
            << checked.standardError.toStdString();
    } else {
        EXPECT_EQ(checked.exitStatus, 1);
        EXPECT_TRUE(checked.standardError.contains(QStringLiteral("Pli4.wav")) &&
                    checked.standardError.contains(QString::fromUtf8(c.checkerSays)))
            << checked.standardError.toStdString();
    }
#ifndef DUSTMIRE_SANITIZED
    EXPECT_LT(checked.seconds, 2.0);
    EXPECT_LT(checked.peakKilobytes, 200 * 1024);
#endif
}

INSTANTIATE_TEST_SUITE_P(Reliability, HostileSounds, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });
