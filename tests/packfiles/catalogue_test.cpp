// The opponent catalogue: records of name and path, its limits and each way it fails.
#include "packfiles/catalogue.h"

#include "runtime/run_time_error.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

namespace dustmire {
namespace {

using testing::TempCurrentFolder;

// A catalogue of `count` records "Opponent k,opponentk.txt", one per line.
QByteArray catalogueOf(int count) {
    // For example, `catalogueOf(2)` gives "Opponent 1,opponent1.txt\r\nOpponent
    // 2,opponent2.txt\r\n". Record k always lands in `opponentFiles[k]`.
    QByteArray bytes;
    for (int k = 1; k <= count; ++k)
        bytes += QByteArray("Opponent ") + QByteArray::number(k) + ",opponent" +
                 QByteArray::number(k) + ".txt\r\n";
    return bytes;
}

// The error reading the catalogue gives; in a fresh folder holding `bytes` unless told to read
// the current folder as it is.
RunTimeError catalogueError(const QByteArray* bytes, bool freshFolder = true) {
    // The optional keeps the fresh folder current for the whole read. It is destroyed only after
    // the error has been copied out. A null `bytes` writes no file, which is the missing-file
    // case.
    std::optional<TempCurrentFolder> folder;
    if (freshFolder)
        folder.emplace();
    if (bytes != nullptr)
        folder->write("Vop_main.ini", *bytes);
    try {
        readCatalogue();
    } catch (const RunTimeError& error) {
        return error;
    }
    // The read that should have failed succeeded. The failure is recorded, and an `InvalidCall`
    // error is still returned so the caller's checks have a value to run on.
    ADD_FAILURE() << "no error";
    return RunTimeError(ErrorNumber::InvalidCall);
}

TEST(Catalogue, ReadsQuotedAndUnquotedRussianNamesFromCodePage1251) {
    TempCurrentFolder folder;
    // The bytes are the code page 1251 forms of the two names expected below. The first record is
    // quoted and the second is not.
    folder.write("Vop_main.ini", "\"\xD7\xF3\xE6\xEE\xE9\",\"alien1.txt\"\r\n"
                                 "\xCC\xEE\xED\xF1\xF2\xF0,monstr2.txt\r\n");
    const Catalogue catalogue = readCatalogue();
    EXPECT_EQ(catalogue.names, QStringList({"Чужой", "Монстр"}));
    // `opponentFiles` is indexed from 1. Slot 0 stays empty, record k is at slot k, and the slot
    // after the last record is empty.
    EXPECT_EQ(catalogue.opponentFiles[0], QString());
    EXPECT_EQ(catalogue.opponentFiles[1], QStringLiteral("alien1.txt"));
    EXPECT_EQ(catalogue.opponentFiles[2], QStringLiteral("monstr2.txt"));
    EXPECT_EQ(catalogue.opponentFiles[3], QString());
}

// Read as a stream: a gigabyte catalogue of NULs (a sparse file) is error 7 after its first
// 64 KB, and blank lines after the last record end only when they pass the same limit.
TEST(Catalogue, AHugeCatalogueIsError7NamingFileRecordAndLine) {
    TempCurrentFolder folder;
    folder.write("Vop_main.ini", "Rat,rat.txt\r\n");
    ASSERT_TRUE(QFile::resize(folder.path() + "/Vop_main.ini", 1ll << 30));
    const RunTimeError error = catalogueError(nullptr, false);
    EXPECT_EQ(error.number(), ErrorNumber::OutOfMemory);
    EXPECT_EQ(error.report(), QStringLiteral("Run-time error 7: Out of memory: Vop_main.ini, "
                                             "record 2, line 2 (a field longer than 65536 "
                                             "bytes)"));

    // The first record has no line end, so the newlines are all trailing blanks. 70000 of them
    // pass the 65536-byte limit, and the error is still charged to record 1. The 60000 below stay
    // under the limit and read cleanly.
    folder.write("Vop_main.ini", "Rat,rat.txt" + QByteArray(70000, '\n'));
    EXPECT_EQ(catalogueError(nullptr, false).report(),
              QStringLiteral("Run-time error 7: Out of memory: Vop_main.ini, record 1, line 2 "
                             "(a run of blanks and blank lines longer than 65536 bytes)"));
    folder.write("Vop_main.ini", "Rat,rat.txt" + QByteArray(60000, '\n'));
    EXPECT_EQ(readCatalogue().names, QStringList({"Rat"}));
}

TEST(Catalogue, ReadsASingleRecordWithOrWithoutALastLineEnd) {
    // Each of the two inputs is parsed straight from bytes, with no file involved.
    for (const QByteArray& bytes : {QByteArray("Rat,rat.txt\n"), QByteArray("Rat,rat.txt")}) {
        const Catalogue catalogue = parseCatalogue(bytes, "Vop_main.ini");
        EXPECT_EQ(catalogue.names, QStringList({"Rat"}));
        EXPECT_EQ(catalogue.opponentFiles[1], QStringLiteral("rat.txt"));
        EXPECT_TRUE(catalogue.opponentFiles[0].isEmpty());
    }
}

TEST(Catalogue, ReadsNameAndPathFromLinesOfTheirOwn) {
    // A name and its path may sit on separate lines. The blank line between records is skipped,
    // and the blanks around "cat.txt" are trimmed.
    const Catalogue catalogue = parseCatalogue("Rat\nrat.txt\n\nCat\n  cat.txt  \n", "x.ini");
    EXPECT_EQ(catalogue.names, QStringList({"Rat", "Cat"}));
    EXPECT_EQ(catalogue.opponentFiles[2], QStringLiteral("cat.txt"));
}

// 100 records is the limit that is still read whole. The 100th record's path is at
// `opponentFiles[100]`.
TEST(Catalogue, ReadsExactlyOneHundredRecordsWhole) {
    const Catalogue catalogue = parseCatalogue(catalogueOf(100), "Vop_main.ini");
    ASSERT_EQ(catalogue.names.size(), 100);
    EXPECT_EQ(catalogue.names[99], QStringLiteral("Opponent 100"));
    EXPECT_EQ(catalogue.opponentFiles[100], QStringLiteral("opponent100.txt"));
}

TEST(Catalogue, KeepsAQuotedNameWithACommaWhole) {
    const Catalogue catalogue = parseCatalogue("\"Rat, the big\",rat.txt\n", "Vop_main.ini");
    EXPECT_EQ(catalogue.names, QStringList({"Rat, the big"}));
    EXPECT_EQ(catalogue.opponentFiles[1], QStringLiteral("rat.txt"));
}

// Fields pair up in order whatever lines they sit on. The pairs are "Rat" with "the big",
// "rat.txt" with "Cat", and "cat.txt" with "Dog", and the leading blank of " the big" is trimmed.
TEST(Catalogue, SplitsAnUnquotedNameWithACommaAndShiftsLaterFields) {
    const Catalogue catalogue =
        parseCatalogue("Rat, the big,rat.txt\nCat,cat.txt\nDog\n", "Vop_main.ini");
    EXPECT_EQ(catalogue.names, QStringList({"Rat", "rat.txt", "cat.txt"}));
    EXPECT_EQ(catalogue.opponentFiles[1], QStringLiteral("the big"));
    EXPECT_EQ(catalogue.opponentFiles[2], QStringLiteral("Cat"));
    EXPECT_EQ(catalogue.opponentFiles[3], QStringLiteral("Dog"));
}

// The catalogue is found even though the file's name differs in letter case from "Vop_main.ini".
TEST(Catalogue, IsFoundUnderANameInAnotherLetterCase) {
    TempCurrentFolder folder;
    folder.write("VOP_MAIN.INI", "Rat,rat.txt\n");
    EXPECT_EQ(readCatalogue().names, QStringList({"Rat"}));
}

// `record` and `line` are the place expected in the error. Both are 0 for a missing file.
struct FailureCase {
    const char* what;
    std::optional<QByteArray> bytes; // none: no file at all
    ErrorNumber number;
    int record;
    int line;
};

TEST(Catalogue, FailsWithTheNumberFileRecordAndLine) {
    const FailureCase cases[] = {
        {"missing file", std::nullopt, ErrorNumber::FileNotFound, 0, 0},
        {"empty file", QByteArray(""), ErrorNumber::PastEndOfFile, 1, 1},
        {"only blank lines", QByteArray("\r\n  \r\n"), ErrorNumber::PastEndOfFile, 1, 3},
        {"last record has no path", QByteArray("Rat,rat.txt\nCat\n"), ErrorNumber::PastEndOfFile, 2,
         3},
        {"unfinished record after blank lines", QByteArray("Rat,rat.txt\n\nCat"),
         ErrorNumber::PastEndOfFile, 2, 3},
        {"a 101st record", catalogueOf(101), ErrorNumber::SubscriptRange, 101, 101},
        {"a 101st name without a path", catalogueOf(100) + "Extra", ErrorNumber::SubscriptRange,
         101, 101},
        {"a 100th record without a path", catalogueOf(99) + "Last\n", ErrorNumber::PastEndOfFile,
         100, 101},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A case without bytes passes null, so no catalogue file is written.
        const RunTimeError error = catalogueError(c.bytes ? &*c.bytes : nullptr);
        EXPECT_EQ(error.number(), c.number);
        EXPECT_EQ(error.place().file, QStringLiteral("Vop_main.ini"));
        EXPECT_EQ(error.place().record, c.record);
        EXPECT_EQ(error.place().line, c.line);
        EXPECT_TRUE(error.report().contains("Vop_main.ini"));
    }
}

// The scan the game and the pack checker share: the record too many is found when its name is
// read, whatever follows it, so a 101st name without a path is the same error 9.
TEST(CatalogueScan, FindsARecordTooManyAsSoonAsItsNameIsRead) {
    const struct {
        const char* what;
        QByteArray after; // what follows 100 whole records
    } cases[] = {
        {"a whole record", "Opponent 101,opponent101.txt\r\n"},
        {"a name without a path", "Opponent 101\r\n"},
        {"a name at the very end", "Opponent 101"},
        {"a name after blank lines", "   \r\n\r\nOpponent 101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = catalogueOf(100) + c.after;
        const CatalogueScan scan = scanCatalogueBytes(bytes, "Vop_main.ini");
        ASSERT_EQ(scan.findings.size(), 1u);
        const Finding& finding = scan.findings.front();
        EXPECT_EQ(finding.number, ErrorNumber::SubscriptRange);
        EXPECT_EQ(finding.place.record, 101);
        EXPECT_EQ(finding.place.line, c.after.startsWith(' ') ? 103 : 101);
        // Only the 100 whole records count, and the scan's catalogue still holds all of them.
        EXPECT_EQ(scan.records, 100);
        EXPECT_EQ(scan.catalogue.opponentFiles[100], QStringLiteral("opponent100.txt"));
        // The game's reading raises exactly that finding.
        try {
            parseCatalogue(bytes, "Vop_main.ini");
            ADD_FAILURE() << "no error";
        } catch (const RunTimeError& error) {
            // Parsing throws an error whose report is the same text as the scan's single finding.
            EXPECT_EQ(error.report(), finding.error().report());
        }
    }
}

TEST(CatalogueScan, CountsTheRecordsPastTheLimitOnlyWhenAsked) {
    const QByteArray bytes = catalogueOf(150);
    // By default no records are counted past the limit. A limit of 1000 counts all 150 and sets
    // `countedAll`. A limit of 120 stops at 120 and leaves `countedAll` false.
    EXPECT_EQ(scanCatalogueBytes(bytes, "Vop_main.ini").recordsCounted, 0);
    const CatalogueScan counted = scanCatalogueBytes(bytes, "Vop_main.ini", 1000);
    EXPECT_EQ(counted.recordsCounted, 150);
    EXPECT_TRUE(counted.countedAll);
    const CatalogueScan cut = scanCatalogueBytes(bytes, "Vop_main.ini", 120);
    EXPECT_EQ(cut.recordsCounted, 120);
    EXPECT_FALSE(cut.countedAll);
    // Counting on changes nothing the game is told.
    ASSERT_EQ(counted.findings.size(), 1u);
    EXPECT_EQ(counted.findings.front().error().report(),
              scanCatalogueBytes(bytes, "Vop_main.ini").findings.front().error().report());
}

TEST(CatalogueScan, TellsAnEmptyFileFromANameWithoutAPath) {
    // Blank lines alone hold no field. "Rat\r\n" holds one, and it ends in `PastEndOfFile` with 0
    // whole records, since the record never got its path.
    EXPECT_FALSE(scanCatalogueBytes("  \r\n\r\n", "Vop_main.ini").holdsField);
    const CatalogueScan unfinished = scanCatalogueBytes("Rat\r\n", "Vop_main.ini");
    EXPECT_TRUE(unfinished.holdsField);
    ASSERT_EQ(unfinished.findings.size(), 1u);
    EXPECT_EQ(unfinished.findings.front().number, ErrorNumber::PastEndOfFile);
    EXPECT_EQ(unfinished.records, 0);
}

} // namespace
} // namespace dustmire
