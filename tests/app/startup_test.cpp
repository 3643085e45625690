// The game started in a folder whose catalogue is missing or broken: the report, then exit 1.
#include "packfiles/catalogue.h"
#include "temp_folder.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace dustmire {
namespace {

using testing::TempCurrentFolder;

struct StartCase {
    const char* what;
    std::optional<QByteArray> catalogue; // none: no file
    const char* report;
};

TEST(StartUp, ReportsABrokenCatalogueAndEndsWithStatus1) {
    // A copy of the game away from the build tree, so that it finds no bundled pack to fall
    // back on when the current folder holds no catalogue.
    QTemporaryDir away;
    const QString game = away.filePath(QStringLiteral("dustmire"));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("DUSTMIRE_BIN_DIR") + "/dustmire", game));
    QByteArray hundredAndOne;
    for (int k = 1; k <= catalogueCapacity + 1; ++k)
        hundredAndOne += "Rat,rat.txt\n";
    const StartCase cases[] = {
        {"missing", std::nullopt, "Run-time error 53: File not found: Vop_main.ini"},
        {"empty", QByteArray(), "Run-time error 62: Input past end of file: Vop_main.ini"},
        {"101 records", hundredAndOne, "Run-time error 9: Subscript out of range: Vop_main.ini"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempCurrentFolder folder;
        if (c.catalogue)
            folder.write("Vop_main.ini", *c.catalogue);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder.path());
        process.start(game, {});
        // A guard against a hang only: the game ends long before.
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE(errors.contains(c.report)) << errors.toStdString();
    }
}

} // namespace
} // namespace dustmire
