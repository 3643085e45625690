// The metafile reader is closed off: a planted reader, started by the game's own code with the
// real reader's start-up, can open no file, make no socket and run no program once it has its
// input, and inherits no descriptor, folder or environment of the game.
#include "packfiles/metafile_child.h"
#include "packfiles/metafile_writers.h"
#include "runtime/run_time_error.h"

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace dustmire {
namespace {

QString probe() {
    return qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/metafile_sandbox_probe");
}

QString probeReport(const QByteArray& input) {
    QBuffer file;
    file.setData(input);
    file.open(QIODevice::ReadOnly);
    try {
        loadMetafileWith(probe(), file, QStringLiteral("probe.wmf"));
    } catch (const RunTimeError& error) {
        return error.detail();
    }
    ADD_FAILURE() << "the probe drew a picture";
    return {};
}

TEST(MetafileSandbox, APlantedReaderCanOpenNoFileMakeNoSocketSignalNoOneAndRunNoProgram) {
    // What a game might hand on carelessly: a descriptor without close-on-exec, a variable, a
    // folder of its own.
    const int leaked = ::open("/etc/passwd", O_RDONLY);
    ASSERT_GE(leaked, 3);
    ::setenv("DUSTMIRE_SECRET", "swordfish", 1);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));

    const QByteArray wmf = testing::wmfWithBoxes(testing::WmfLayout{}, {});
    const QString report = probeReport(wmf);
    ::close(leaked);
    ::unsetenv("DUSTMIRE_SECRET");
    QDir::setCurrent(previous);

    std::printf("%s\n", qPrintable(report));
    // Before it was closed off the same attempts succeed: the probe can tell.
    EXPECT_TRUE(report.contains(QLatin1String("before[open=ok openat=ok unix-socket=ok "
                                              "inet-socket=ok socketpair=ok signal-game=ok]")));
    EXPECT_TRUE(report.contains(
        QLatin1String("after[open=EPERM openat=EPERM unix-socket=EPERM "
                      "inet-socket=EPERM socketpair=EPERM signal-game=EPERM exec=EPERM]")));
    // Nothing of the game's: only what the reader opened itself, none of it a file of a pack.
    EXPECT_TRUE(report.contains(QLatin1String(" cwd=/ env=QT_QPA_PLATFORM=offscreen ")));
    const QString descriptors = report.section(QLatin1String(" fds="), 1).section(' ', 0, 0);
    for (const QString& fd : descriptors.split(QLatin1Char(','))) {
        SCOPED_TRACE(fd.toStdString());
        EXPECT_TRUE(fd == QLatin1String("none") || fd.contains(QLatin1String(":anon_inode:")) ||
                    fd.contains(QLatin1String("/fonts/")));
    }
    EXPECT_FALSE(report.contains(QLatin1String("swordfish")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("input=%1").arg(wmf.size())));
}

// The input reaches the reader whole through its standard input, however large.
TEST(MetafileSandbox, TheInputArrivesWholeOverStandardInput) {
    QByteArray harmless;
    for (int i = 0; i < 400000; ++i)
        harmless += testing::emfRecord(18, {1});
    const QByteArray emf = testing::emfWithRecords(testing::emfWithBoxes({}, {}), harmless, 400000);
    ASSERT_GT(emf.size(), 4 << 20);
    EXPECT_TRUE(probeReport(emf).endsWith(QStringLiteral("input=%1").arg(emf.size())));
}

} // namespace
} // namespace dustmire
