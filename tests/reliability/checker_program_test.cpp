// dustmire-check as a command-line program: it answers what it is asked on its output and
// nothing else on its error stream, with no display, no session and no runtime folder.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CheckerRun {
    int status = -1;
    QByteArray out, err;
};

// Runs the checker with `arguments` in a bare environment: what a plain terminal, a cron job
// or a package build gives it.
CheckerRun runChecker(const QStringList& arguments) {
    QProcessEnvironment bare;
    bare.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    bare.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Qt's messages go where a terminal would show them, not to the system's journal.
    // (QT_LOGGING_TO_CONSOLE for Qt 6.4, QT_FORCE_STDERR_LOGGING from 6.5 on.)
    bare.insert(QStringLiteral("QT_LOGGING_TO_CONSOLE"), QStringLiteral("1"));
    bare.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    QProcess checker;
    checker.setProcessEnvironment(bare);
    checker.start(qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/dustmire-check"),
                  arguments);
    EXPECT_TRUE(checker.waitForFinished(30000));
    return {checker.exitCode(), checker.readAllStandardOutput(), checker.readAllStandardError()};
}

TEST(CheckerProgram, VersionIsItsNameAndNumber) {
    const CheckerRun run = runChecker({QStringLiteral("--version")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.toStdString(), "dustmire-check " DUSTMIRE_VERSION "\n");
    EXPECT_EQ(run.err.toStdString(), "");
}

// A pack whose sheet is an SVG picture with text: the gate refuses it by its content, before any
// decoder (or font) is asked.
void writeSvgTextPack(const QString& folder) {
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("Vop_main.ini", "Lettered,lettered.txt\r\n");
    write("lettered.txt", "Width    =10\r\nHeight   =10\r\nSpeed    =60\r\nFrames   =1\r\n"
                          "Health   =1\r\nPicture  =lettered.svg\r\n");
    write("lettered.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
                          "<rect width='40' height='40' fill='red'/>"
                          "<text x='2' y='20' font-size='10'>Hi</text></svg>");
    const QString data = qEnvironmentVariable("DUSTMIRE_SOURCE_DIR") + QStringLiteral("/data/");
    for (const char* sound : {"Pli4.wav", "end.wav"})
        ASSERT_TRUE(QFile::copy(data + QLatin1String(sound),
                                folder + QLatin1Char('/') + QLatin1String(sound)));
}

TEST(CheckerProgram, SaysNothingUnaskedOnTheErrorStream) {
    QTemporaryDir empty;
    QTemporaryDir lettered;
    writeSvgTextPack(lettered.path());
    const struct {
        QString folder;
        int status;
        const char* said;
    } cases[] = {
        {qEnvironmentVariable("DUSTMIRE_SOURCE_DIR") + QStringLiteral("/data"), 0, "sound"},
        {empty.path(), 1, "Vop_main.ini"},
        {lettered.path(), 1, "this is an SVG picture"},
    };
    for (const auto& c : cases) {
        const CheckerRun run = runChecker({c.folder});
        EXPECT_EQ(run.status, c.status) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(c.said)) << run.out.toStdString();
        EXPECT_EQ(run.err.toStdString(), "") << qPrintable(c.folder);
    }
}

} // namespace
