// dustmire-check as a command-line program: it answers what it is asked on its output and
// nothing else on its error stream, with no display, no session and no runtime folder.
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
    EXPECT_EQ(run.out, QByteArray("dustmire-check " DUSTMIRE_VERSION "\n"));
    EXPECT_EQ(run.err, QByteArray());
}

TEST(CheckerProgram, SaysNothingUnaskedOnTheErrorStream) {
    QTemporaryDir empty;
    const struct {
        QString folder;
        int status;
        const char* said;
    } cases[] = {
        {qEnvironmentVariable("DUSTMIRE_SOURCE_DIR") + QStringLiteral("/data"), 0, "sound"},
        {empty.path(), 1, "Vop_main.ini"},
    };
    for (const auto& c : cases) {
        const CheckerRun run = runChecker({c.folder});
        EXPECT_EQ(run.status, c.status) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(c.said)) << run.out.toStdString();
        EXPECT_EQ(run.err, QByteArray()) << qPrintable(c.folder);
    }
}

} // namespace
