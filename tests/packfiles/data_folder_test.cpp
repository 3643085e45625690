// Finding the bundled pack: the current folder first, then the pack beside the game.
#include "packfiles/data_folder.h"

#include "temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace dustmire {
namespace {

using testing::TempCurrentFolder;

// Compares paths by their canonical form, so links and "." or ".." parts cannot make one folder
// look like two; Qt returns an empty string for a path that does not exist.
QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

TEST(DataFolder, RecognisesTheCatalogueInAnyLetterCaseAndNothingElse) {
    struct Case {
        const char* file;
        bool holds;
    };
    // The catalogue's name matches in any letter case, but a longer name or another extension
    // never does.
    const Case cases[] = {
        {"Vop_main.ini", true},      {"VOP_MAIN.INI", true},  {"vop_Main.Ini", true},
        {"Vop_main.ini.bak", false}, {"Vop_main.txt", false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh current folder, so a file written for one case cannot make
        // another pass.
        TempCurrentFolder folder;
        folder.write(QString::fromLatin1(c.file), "x,y\n");
        EXPECT_EQ(holdsCatalogue(folder.path()), c.holds) << c.file;
    }
}

// Only a folder with no entry of the catalogue's name goes to the bundled pack: a folder, a
// pipe or a link to nothing of that name is a broken catalogue, to be reported, not skipped.
TEST(DataFolder, AnEntryOfAnyKindNamedLikeTheCatalogueHoldsIt) {
    {
        TempCurrentFolder folder;
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Vop_main.ini")));
        EXPECT_TRUE(holdsCatalogue(folder.path()));
    }
    {
        TempCurrentFolder folder;
        // The relative name lands in the folder under test because it is the current folder; the
        // letter case differs from the other entries on purpose.
        ASSERT_EQ(::mkfifo("VOP_MAIN.ini", 0600), 0);
        EXPECT_TRUE(holdsCatalogue(folder.path()));
    }
    {
        TempCurrentFolder folder;
        // The link points at a file that does not exist, yet its name alone counts as the
        // catalogue.
        ASSERT_EQ(::symlink("nowhere.ini", "Vop_main.ini"), 0);
        EXPECT_TRUE(holdsCatalogue(folder.path()));
        // Because the link counts as a catalogue, nothing is entered and the empty result says so.
        EXPECT_TRUE(
            enterBundledPackWhenNoCatalogue(QCoreApplication::applicationDirPath()).isEmpty());
    }
    TempCurrentFolder empty;
    EXPECT_FALSE(holdsCatalogue(empty.path()));
}

TEST(DataFolder, StaysWhereTheCurrentFolderHoldsACatalogue) {
    TempCurrentFolder folder;
    folder.write(QStringLiteral("vop_main.INI"), "x,y\n");
    // An empty result means no folder was entered, and the current folder is left as it was.
    EXPECT_TRUE(enterBundledPackWhenNoCatalogue(QCoreApplication::applicationDirPath()).isEmpty());
    EXPECT_EQ(canonical(QDir::currentPath()), canonical(folder.path()));
}

TEST(DataFolder, FromTheBuildTreeTheSourceTreesPackComesFirst) {
    // Run from the test binary's own folder, three candidates come back, the first being the
    // source tree's data folder named by DUSTMIRE_SOURCE_DIR; with that variable unset, the
    // expected path would be just "/data".
    const QStringList folders = bundledPackFolders(QCoreApplication::applicationDirPath());
    ASSERT_EQ(folders.size(), 3);
    const QString sourceData =
        qEnvironmentVariable("DUSTMIRE_SOURCE_DIR") + QStringLiteral("/data");
    EXPECT_EQ(canonical(folders[0]), canonical(sourceData));
}

TEST(DataFolder, ElsewhereTheInstalledPackComesBeforeTheOneBesideTheGame) {
    // The installed folder's prefix is not fixed here, so only its suffix is checked; the second
    // is the game folder's parent plus share/dustmire, as /opt/somewhere/bin gives
    // /opt/somewhere/share/dustmire.
    const QStringList folders = bundledPackFolders(QStringLiteral("/opt/somewhere/bin"));
    ASSERT_EQ(folders.size(), 2);
    EXPECT_TRUE(folders[0].endsWith(QStringLiteral("/share/dustmire"))) << qPrintable(folders[0]);
    EXPECT_EQ(folders[1], QStringLiteral("/opt/somewhere/share/dustmire"));
}

TEST(DataFolder, EntersTheFirstFolderThatHoldsACatalogue) {
    TempCurrentFolder folder;
    folder.write(QStringLiteral("empty/readme.txt"), "nothing here");
    folder.write(QStringLiteral("pack/Vop_main.ini"), "x,y\n");
    folder.write(QStringLiteral("later/Vop_main.ini"), "x,y\n");
    const QString base = folder.path() + QLatin1Char('/');
    // Tried in order: "missing" does not exist, "empty" holds only a readme, and "pack" is the
    // first with a catalogue, so "later" is never reached.
    const QString entered =
        enterFirstPackFolder({base + QStringLiteral("missing"), base + QStringLiteral("empty"),
                              base + QStringLiteral("pack"), base + QStringLiteral("later")});
    EXPECT_EQ(canonical(entered), canonical(base + QStringLiteral("pack")));
    EXPECT_EQ(canonical(QDir::currentPath()), canonical(base + QStringLiteral("pack")));
}

TEST(DataFolder, StaysWhenNoFolderHoldsACatalogue) {
    TempCurrentFolder folder;
    EXPECT_TRUE(enterFirstPackFolder({folder.path() + QStringLiteral("/missing")}).isEmpty());
    EXPECT_EQ(canonical(QDir::currentPath()), canonical(folder.path()));
}

TEST(DataFolder, AGameStartedFromTheBuildTreeAwayFromAnyCatalogueFindsTheBundledPack) {
    TempCurrentFolder folder;
    // The fresh folder holds no catalogue, so the call falls through to the bundled folders; from
    // the build tree the first is the source data, which must hold a catalogue once entered.
    const QString entered = enterBundledPackWhenNoCatalogue(QCoreApplication::applicationDirPath());
    const QString sourceData =
        qEnvironmentVariable("DUSTMIRE_SOURCE_DIR") + QStringLiteral("/data");
    EXPECT_EQ(canonical(entered), canonical(sourceData));
    EXPECT_TRUE(holdsCatalogue(QDir::currentPath()));
}

} // namespace
} // namespace dustmire
