// Finding the files that data files name: backslashes, letter case, and what is not a file.
#include "packfiles/game_files.h"

#include "runtime/run_time_error.h"
#include "temp_folder.h"

#include <QDirIterator>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace dustmire {
namespace {

using testing::TempCurrentFolder;

// The error that resolving `name` throws; fails the test when it throws none.
RunTimeError resolveError(const QString& name) {
    try {
        resolveGameFile(name);
    } catch (const RunTimeError& error) {
        return error;
    }
    ADD_FAILURE() << "no error for " << name.toStdString();
    return RunTimeError(ErrorNumber::InvalidCall);
}

QByteArray readGameFile(const QString& name) {
    return openGameFile(name)->readAll();
}

TEST(GameFiles, FindsAFileByItsNameInTheCurrentFolder) {
    TempCurrentFolder folder;
    folder.write("rat.txt", "rat");
    EXPECT_EQ(resolveGameFile("rat.txt").readable, folder.path() + "/rat.txt");
    EXPECT_EQ(readGameFile("rat.txt"), QByteArray("rat"));
}

TEST(GameFiles, TakesABackslashAsAFolderSeparator) {
    TempCurrentFolder folder;
    folder.write("monsters/big/rat.bmp", "bmp");
    EXPECT_EQ(resolveGameFile("monsters\\big\\rat.bmp").readable,
              folder.path() + "/monsters/big/rat.bmp");
    EXPECT_EQ(resolveGameFile(".\\monsters\\..\\monsters/big\\rat.bmp").readable,
              folder.path() + "/monsters/big/rat.bmp");
}

TEST(GameFiles, TakesTheOneNameThatDiffersOnlyInLetterCase) {
    TempCurrentFolder folder;
    folder.write("Monsters/Rat.BMP", "bmp");
    folder.write("Крысы/Серая.txt", "txt");
    EXPECT_EQ(resolveGameFile("MONSTERS\\rat.bmp").readable, folder.path() + "/Monsters/Rat.BMP");
    EXPECT_EQ(resolveGameFile("крысы\\СЕРАЯ.TXT").readable, folder.path() + "/Крысы/Серая.txt");
}

TEST(GameFiles, PrefersTheExactNameOverOthersInAnotherCase) {
    TempCurrentFolder folder;
    folder.write("rat.txt", "lower");
    folder.write("RAT.TXT", "upper");
    EXPECT_EQ(readGameFile("RAT.TXT"), QByteArray("upper"));
    EXPECT_EQ(readGameFile("rat.txt"), QByteArray("lower"));
}

TEST(GameFiles, SeveralNamesInAnotherCaseAreError53NamingThem) {
    TempCurrentFolder folder;
    folder.write("rat.txt", "lower");
    folder.write("RAT.TXT", "upper");
    const RunTimeError error = resolveError("Rat.Txt");
    EXPECT_EQ(error.number(), ErrorNumber::FileNotFound);
    EXPECT_EQ(error.place().file, QStringLiteral("Rat.Txt"));
    EXPECT_TRUE(error.detail().contains("rat.txt")) << error.detail().toStdString();
    EXPECT_TRUE(error.detail().contains("RAT.TXT")) << error.detail().toStdString();
}

// Names as the data's platform reads them: all trailing dots and spaces off the file's name, a
// single trailing dot off a folder's; the name as given first, then the name so read, each in
// any letter case.
TEST(GameFiles, ReadsTrailingDotsAndSpacesAsThePlatformDoes) {
    const struct {
        const char* asked;
        std::vector<const char*> onDisk;
        const char* found; // the entry found, or nullptr for error 53
        const char* detail = "";
    } cases[] = {
        {"rat.bmp ", {"rat.bmp"}, "rat.bmp"},
        {"rat.bmp.", {"rat.bmp"}, "rat.bmp"},
        {"rat.bmp. .. ", {"rat.bmp"}, "rat.bmp"},
        {"RAT.BMP.", {"rat.bmp"}, "rat.bmp"},
        {"mon.\\rat.bmp", {"mon/rat.bmp"}, "mon/rat.bmp"},
        {"MON.\\Rat.Bmp ", {"mon/rat.bmp"}, "mon/rat.bmp"},
        {"Крыса.bmp.", {"крыса.bmp"}, "крыса.bmp"},
        // Only one dot comes off a folder's name, and no space.
        {"mon..\\rat.bmp", {"mon/rat.bmp"}, nullptr},
        {"mon \\rat.bmp", {"mon/rat.bmp"}, nullptr},
        // Nothing left of the name, or a name that would step out: nothing is meant.
        {"mon\\...", {"mon/rat.bmp"}, nullptr},
        {"mon\\. .", {"mon/rat.bmp"}, nullptr},
        {"...\\rat.bmp", {"rat.bmp"}, nullptr},
        // The name as given comes first, in any letter case.
        {"rat.bmp.", {"rat.bmp.", "rat.bmp"}, "rat.bmp."},
        {"rat.bmp.", {"RAT.BMP.", "rat.bmp"}, "RAT.BMP."},
        {"rat.bmp ", {"rat.bmp ", "rat.bmp"}, "rat.bmp "},
        // Several entries for the name so read: error 53 listing them.
        {"rat.bmp.", {"Rat.bmp", "RAT.BMP"}, nullptr, "2 names differ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        TempCurrentFolder folder;
        for (const char* entry : c.onDisk)
            folder.write(QString::fromUtf8(entry), entry);
        const QString asked = QString::fromUtf8(c.asked);
        if (c.found) {
            EXPECT_EQ(resolveGameFile(asked).readable,
                      folder.path() + QLatin1Char('/') + QString::fromUtf8(c.found));
            EXPECT_EQ(readGameFile(asked), QByteArray(c.found));
        } else {
            const RunTimeError error = resolveError(asked);
            EXPECT_EQ(error.number(), ErrorNumber::FileNotFound);
            EXPECT_TRUE(error.detail().contains(QString::fromUtf8(c.detail)))
                << error.detail().toStdString();
        }
    }
}

TEST(GameFiles, WhatIsNoOrdinaryFileIsError53NamingIt) {
    TempCurrentFolder folder;
    folder.write("monsters/rat.bmp", "bmp");
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.path() + "/pipe").constData(), 0600), 0);
    const QString names[] = {"missing.txt",
                             "monsters\\missing.bmp",
                             "missing\\rat.bmp",
                             "monsters",
                             "monsters\\rat.bmp\\more",
                             "C:\\monsters\\rat.bmp",
                             "c:rat.bmp",
                             "/nonexistent/rat.bmp",
                             "/dev/zero",
                             "pipe",
                             "",
                             QStringLiteral("rat\0.bmp")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const RunTimeError error = resolveError(name);
        EXPECT_EQ(error.number(), ErrorNumber::FileNotFound);
        EXPECT_EQ(error.place().file, name.isEmpty() ? QStringLiteral("\"\"") : name);
    }
}

TEST(GameFiles, SaysWhyWhatIsFoundIsNoFile) {
    TempCurrentFolder folder;
    folder.write("monsters/rat.bmp", "bmp");
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    ASSERT_EQ(symlink("nowhere.txt", "dangling"), 0);
    const struct {
        const char* name;
        const char* why;
    } cases[] = {{"monsters", "folder"}, {"MONSTERS\\", "folder"},        {"pipe", "named pipe"},
                 {"PIPE", "named pipe"}, {"dangling", "link to nothing"}, {"/dev/null", "device"},
                 {"", "empty"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunTimeError error = resolveError(QString::fromUtf8(c.name));
        EXPECT_TRUE(error.detail().contains(QString::fromUtf8(c.why)))
            << error.detail().toStdString();
        // Opening never blocks on the pipe either.
        EXPECT_THROW(openGameFile(QString::fromUtf8(c.name)), RunTimeError);
    }
}

TEST(GameFiles, TakesDotAndDotDotOffBeforeLookingAtAnyFolder) {
    TempCurrentFolder folder;
    folder.write("sub/rat.txt", "rat");
    // "NoSuchFolder/.." never needs NoSuchFolder to exist, as on the original platform.
    EXPECT_EQ(resolveGameFile("NoSuchFolder\\..\\SUB\\.\\Rat.txt").readable,
              folder.path() + "/sub/rat.txt");
    // A '..' that leads out of the current folder goes to its parent.
    const QString name = QFileInfo(folder.path()).fileName() + "/sub/rat.txt";
    EXPECT_EQ(resolveGameFile("../" + name).readable, folder.path() + "/sub/rat.txt");
}

TEST(GameFiles, APathPastItsBoundsIsError53NamingIt) {
    TempCurrentFolder folder;
    folder.write("sub/rat.txt", "rat");
    QString manyParts;
    for (int i = 0; i < 550; ++i)
        manyParts += "SuB/../";
    manyParts += "sub/rat.txt";
    const RunTimeError parts = resolveError(manyParts);
    EXPECT_EQ(parts.number(), ErrorNumber::FileNotFound);
    EXPECT_TRUE(parts.detail().contains("1102 parts")) << parts.detail().toStdString();
    EXPECT_TRUE(parts.report().contains("SuB/../SuB/../")) << parts.report().toStdString();

    const QString longName = QString(5000, u'a');
    const RunTimeError length = resolveError(longName);
    EXPECT_TRUE(length.detail().contains("5000 characters")) << length.detail().toStdString();
    // The report shows the start of such a name and its length, not all of it.
    EXPECT_LT(length.report().size(), 400);

    // Just inside the bounds the same kind of path resolves.
    QString fewParts;
    for (int i = 0; i < 127; ++i)
        fewParts += "SuB/../";
    EXPECT_EQ(resolveGameFile(fewParts + "sub/rat.txt").readable, folder.path() + "/sub/rat.txt");
}

TEST(GameFiles, TakesAnExistingAbsolutePath) {
    TempCurrentFolder folder;
    folder.write("rat.txt", "rat");
    const QString absolute = folder.path() + "/rat.txt";
    QDir::setCurrent(QDir::tempPath());
    EXPECT_EQ(resolveGameFile(absolute).readable, absolute);
}

TEST(GameFiles, NeverOpensAQtResourceForANameWithALeadingColon) {
    QString resource;
    QDirIterator it(":/", QDir::Files, QDirIterator::Subdirectories);
    if (it.hasNext())
        resource = it.next();
    if (resource.isEmpty())
        GTEST_SKIP() << "no Qt resource in this build";
    TempCurrentFolder folder;
    EXPECT_EQ(resolveError(resource).number(), ErrorNumber::FileNotFound);
}

} // namespace
} // namespace dustmire
