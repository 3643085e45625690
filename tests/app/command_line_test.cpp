// The command line of the real game: `dustmire [PACK]`, --help and --version.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dustmire {
namespace {

// A copy of the game away from the build tree, so that it has no bundled pack to fall back on,
// started in an empty folder beside a few packs. Each pack's first opponent names a data file
// that only that pack has and whose Speed is no number: choosing it (DUSTMIRE_CHOOSE_ROW=0)
// stops the game with a report naming that file, which shows that the game read the pack's
// catalogue and finds the pack's own files by their relative paths.
class CommandLine : public ::testing::Test {
protected:
    CommandLine() {
        game = root.filePath(QStringLiteral("dustmire"));
        EXPECT_TRUE(QFile::copy(qEnvironmentVariable("DUSTMIRE_BIN_DIR") + "/dustmire", game));
        EXPECT_TRUE(QDir(root.path()).mkpath(QStringLiteral("start")));
        makePack(QStringLiteral("packs/first"), QStringLiteral("Vop_main.ini"), "first.txt");
        makePack(QStringLiteral("packs/SHOUTING"), QStringLiteral("VOP_MAIN.INI"), "loud.txt");
        makePack(QStringLiteral("packs/odd $(touch pwned); 'name'"), QStringLiteral("vop_Main.Ini"),
                 "odd.txt");
        makePack(QStringLiteral("start/-pack"), QStringLiteral("Vop_main.ini"), "dash.txt");
        makePack(QStringLiteral("start/-reverse"), QStringLiteral("Vop_main.ini"), "reverse.txt");
        makePack(QStringLiteral("start/-style"), QStringLiteral("Vop_main.ini"), "style.txt");
        write(QStringLiteral("packs/empty/readme.txt"), "no catalogue here\r\n");
        write(QStringLiteral("packs/first/notes.txt"), "not a catalogue\r\n");
    }

    void write(const QString& relative, const QByteArray& bytes) {
        const QString path = root.filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void makePack(const QString& folder, const QString& catalogue, const QByteArray& dataFile) {
        write(folder + '/' + catalogue, "Probe," + dataFile + "\r\n");
        write(folder + '/' + QString::fromLatin1(dataFile),
              "Width    =10\r\nHeight   =10\r\nSpeed    =fast\r\nFrames   =1\r\n"
              "Health   =10\r\nPicture  =none.bmp\r\n");
    }

    struct Run {
        int status = -1;
        QString out;
        QString errors;
    };

    Run run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("DUSTMIRE_CHOOSE_ROW", "0");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(root.filePath(QStringLiteral("start")));
        process.start(game, arguments);
        // A guard against a hang only: every case ends at once.
        EXPECT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QTemporaryDir root;
    QString game;
};

TEST_F(CommandLine, APackFolderOrItsCatalogueOpensThatPack) {
    const QString absolute = root.filePath(QStringLiteral("packs/first"));
    struct Case {
        QStringList arguments;
        const char* dataFile; // the file the report names: the chosen pack's own
    };
    const Case cases[] = {
        {{"../packs/first"}, "first.txt"},
        {{"../packs/first/"}, "first.txt"},
        {{absolute}, "first.txt"},
        {{"../packs/first/Vop_main.ini"}, "first.txt"},
        {{absolute + "/Vop_main.ini"}, "first.txt"},
        {{"../packs/SHOUTING"}, "loud.txt"},
        {{"../packs/SHOUTING/VOP_MAIN.INI"}, "loud.txt"},
        {{"../packs/odd $(touch pwned); 'name'"}, "odd.txt"},
        {{"../packs/odd $(touch pwned); 'name'/vop_Main.Ini"}, "odd.txt"},
        {{"--", "-pack"}, "dash.txt"},
        // Qt's own options past "--" are names too.
        {{"--", "-reverse"}, "reverse.txt"},
        {{"-reverse", "--", "-style"}, "style.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Run result = run(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.errors.contains(
            QStringLiteral("Run-time error 13: Type mismatch: %1").arg(c.dataFile)))
            << result.errors.toStdString();
    }
    // The name is only ever a path: nothing in it ran.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("start/pwned"))));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("packs/pwned"))));
}

TEST_F(CommandLine, APackThatIsMissingOrHoldsNoCatalogueIsReportedWith53) {
    struct Case {
        QStringList arguments;
        const char* report;
    };
    const Case cases[] = {
        {{"../packs/nowhere"}, "Run-time error 53: File not found: ../packs/nowhere"},
        {{"../packs/first/vop_main.ini"},
         "Run-time error 53: File not found: ../packs/first/vop_main.ini"},
        {{"../packs/empty"}, "Run-time error 53: File not found: ../packs/empty"},
        {{"../packs/first/notes.txt"},
         "Run-time error 53: File not found: ../packs/first/notes.txt"},
        {{""}, "Run-time error 53: File not found: \"\""},
        // A name is shown, never obeyed: an escape sequence in it reaches no terminal raw.
        {{"../packs/\x1b[2Jgone"}, "Run-time error 53: File not found: ../packs/\\x1b[2Jgone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Run result = run(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.errors.contains(QString::fromUtf8(c.report)))
            << result.errors.toStdString();
        EXPECT_FALSE(result.errors.contains(QStringLiteral("Type mismatch")));
    }
}

TEST_F(CommandLine, HelpVersionAndMistakenUse) {
    const Run version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("dustmire " DUSTMIRE_TEST_VERSION));

    const Run help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("[PACK]"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--version"))) << help.out.toStdString();

    // An unknown option, a pack name that looks like one, and two packs: a word on stderr and
    // status 1, with no pack opened.
    for (const QStringList& arguments : {QStringList{"--frobnicate"}, QStringList{"-pack"},
                                         QStringList{"../packs/first", "../packs/SHOUTING"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Run result = run(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(result.errors.isEmpty());
        EXPECT_FALSE(result.errors.contains(QStringLiteral("Run-time error")))
            << result.errors.toStdString();
    }
}

} // namespace
} // namespace dustmire
