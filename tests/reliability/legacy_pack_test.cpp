// The real game and the pack checker on a pack made on Windows of old and unpacked here without
// conversion: the folder's own name and the names of its files are code page 1251 bytes, which
// are no UTF-8. Started in that folder or given it on the command line, the game lists the
// pack's opponents and loads the one chosen, its data file and sheet found by those bytes.
#include "raw_files.h"
#include "runtime/cp1251.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace dustmire;
using dustmire::testing::writeRaw;

namespace {

QByteArray sheet() {
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(0xff808080);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Ended {
    int status = -1; // -1: still running when stopped, or killed by a signal
    QString errors;  // what it wrote, as text (checked below to be valid UTF-8)
    QByteArray raw;
    QByteArray trace;
};

// Runs `program` with `arguments` (bytes, as the system passes them) in `folder` (bytes too),
// until it ends or the trace file shows `mark`, at most 15 s.
Ended run(const QByteArray& program, const std::vector<QByteArray>& arguments,
          const QByteArray& folder, const QByteArray& traceFile, const char* mark,
          const char* row = "1") {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    std::vector<QByteArray> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDERR_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        if (::chdir(folder.constData()) != 0)
            ::_exit(127);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("DUSTMIRE_CHOOSE_ROW", row, 1);
        ::setenv("DUSTMIRE_TRACE", traceFile.constData(), 1);
        ::execv(program.constData(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    Ended ended;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
            ended.raw.append(buffer, n);
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        QFile trace(QFile::decodeName(traceFile));
        if ((trace.open(QIODevice::ReadOnly) && trace.readAll().contains(mark)) ||
            clock.elapsed() > 15000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(20000);
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        ended.raw.append(buffer, n);
    ::close(out[0]);
    ended.errors = QString::fromUtf8(ended.raw);
    QFile trace(QFile::decodeName(traceFile));
    if (trace.open(QIODevice::ReadOnly))
        ended.trace = trace.readAll();
    return ended;
}

class LegacyPack : public ::testing::Test {
protected:
    LegacyPack() {
        // Лучшие игры/ВОП: the pack, every name in it in code page 1251; Пустая: no catalogue.
        writeRaw(pack + "/Vop_main.ini",
                 encodeCp1251(QStringLiteral("Чужой,чужой.txt\r\nКрыса,Звери\\Крыса.txt\r\n")));
        const QString opponent = QStringLiteral("Ширина   =10\r\nВысота   =10\r\nСкорость =5\r\n"
                                                "Кадры    =1\r\nЗдоровье =10\r\nКартинка =%1\r\n");
        // The first opponent's sheet is missing: choosing it shows the data file was read.
        writeRaw(pack + '/' + encodeCp1251(QStringLiteral("Чужой.txt")),
                 encodeCp1251(opponent.arg(QStringLiteral("Звери\\Нет.png"))));
        writeRaw(pack + '/' + encodeCp1251(QStringLiteral("Звери/Крыса.txt")),
                 encodeCp1251(opponent.arg(QStringLiteral("Звери\\КРЫСА.png"))));
        writeRaw(pack + '/' + encodeCp1251(QStringLiteral("Звери/Крыса.png")), sheet());
        writeRaw(root + '/' + encodeCp1251(QStringLiteral("Пустая/readme.txt")), "none\r\n");
    }
    ~LegacyPack() override { dustmire::testing::emptyRawFolder(root); }

    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray pack = root + '/' + encodeCp1251(QStringLiteral("Лучшие игры/ВОП"));
    const QByteArray game = QFile::encodeName(qEnvironmentVariable("DUSTMIRE_BIN_DIR"));
};

TEST_F(LegacyPack, StartedInItOrGivenItTheGameLoadsTheChosenOpponent) {
    const struct {
        const char* how;
        std::vector<QByteArray> arguments;
        QByteArray folder;
    } cases[] = {
        {"started in the pack", {}, pack},
        {"given the pack", {pack}, root},
        {"given its catalogue, relative",
         {encodeCp1251(QStringLiteral("Лучшие игры/ВОП/Vop_main.ini"))},
         root},
    };
    const QByteArray trace = root + "/trace.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The opponent in row 1 is loaded, its data file and sheet found and read, and the
        // fight window painted.
        ::unlink(trace.constData());
        const Ended loaded = run(game + "/dustmire", c.arguments, c.folder, trace, "fight-painted");
        EXPECT_TRUE(loaded.trace.contains("fight-loaded")) << loaded.errors.toStdString();
        EXPECT_TRUE(loaded.trace.contains("fight-painted")) << loaded.errors.toStdString();
        EXPECT_FALSE(loaded.errors.contains(QStringLiteral("Run-time error")))
            << loaded.errors.toStdString();
        // The one in row 0 names a sheet that is not there: the report names it as the data
        // file gives it.
        ::unlink(trace.constData());
        const Ended missing =
            run(game + "/dustmire", c.arguments, c.folder, trace, "fight-painted", "0");
        EXPECT_EQ(missing.status, 1);
        EXPECT_TRUE(missing.raw.isValidUtf8()) << missing.raw.toHex().constData();
        EXPECT_TRUE(missing.errors.contains(
            QStringLiteral("Run-time error 53: File not found: Звери\\Нет.png")))
            << missing.errors.toStdString();
    }
}

TEST_F(LegacyPack, AFolderWithoutACatalogueIsNamedReadably) {
    const QByteArray empty = root + '/' + encodeCp1251(QStringLiteral("Пустая"));
    const Ended ended = run(game + "/dustmire", {empty}, root, root + "/trace.txt", "never");
    EXPECT_EQ(ended.status, 1);
    EXPECT_TRUE(ended.raw.isValidUtf8()) << ended.raw.toHex().constData();
    EXPECT_TRUE(ended.errors.contains(QStringLiteral("Run-time error 53: File not found: ") +
                                      QString::fromUtf8(root) + QStringLiteral("/Пустая")))
        << ended.errors.toStdString();
}

TEST_F(LegacyPack, TheCheckerReadsItAndNamesItReadably) {
    const Ended ended = run(game + "/dustmire-check", {pack}, root, root + "/trace.txt", "never");
    EXPECT_EQ(ended.status, 1);
    EXPECT_TRUE(ended.raw.isValidUtf8()) << ended.raw.toHex().constData();
    // The catalogue, both data files and the sheet that is there were found; the missing sheet
    // and the two sounds are reported.
    EXPECT_TRUE(ended.errors.contains(QStringLiteral("3 problems found")))
        << ended.errors.toStdString();
    EXPECT_TRUE(ended.errors.contains(QStringLiteral("\"Звери\\Нет.png\" cannot be loaded")))
        << ended.errors.toStdString();
    writeRaw(pack + '/' + encodeCp1251(QStringLiteral("Звери/Нет.png")), sheet());
    // With both sounds in place the pack is sound, and the report names the folder readably.
    QByteArray wav("RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0"
                   "\x10\0data\x08\0\0\0",
                   44);
    wav += QByteArray(8, '\0');
    writeRaw(pack + '/' + encodeCp1251(QStringLiteral("Звери/Выстрел.wav")), wav);
    ASSERT_EQ(::symlink(encodeCp1251(QStringLiteral("Звери/Выстрел.wav")).constData(),
                        (pack + "/PLI4.WAV").constData()),
              0);
    writeRaw(pack + "/end.wav", wav);
    const Ended sound = run(game + "/dustmire-check", {}, pack, root + "/trace.txt", "never");
    EXPECT_EQ(sound.status, 0) << sound.errors.toStdString();
    EXPECT_TRUE(sound.raw.isValidUtf8()) << sound.raw.toHex().constData();
    EXPECT_TRUE(sound.errors.contains(QString::fromUtf8(root) +
                                      QStringLiteral("/Лучшие игры/ВОП: the pack is sound")))
        << sound.errors.toStdString();
}

} // namespace
