// The opponent data file: six labelled items, the value conversion and each way it fails.
#include "packfiles/opponent_file.h"

#include "runtime/run_time_error.h"
#include "temp_folder.h"
#include "worked_example.h"

#include <gtest/gtest.h>

namespace dustmire {
namespace {

using testing::TempCurrentFolder;

// Runs parseOpponentFile on the given bytes under the name rat.txt and returns the RunTimeError it
// throws. ADD_FAILURE does not end the test, so when nothing is thrown a RunTimeError must still
// be returned and the caller's checks still run against it.
RunTimeError opponentError(const QByteArray& bytes) {
    try {
        parseOpponentFile(bytes, "rat.txt");
    } catch (const RunTimeError& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return RunTimeError(ErrorNumber::InvalidCall);
}

TEST(OpponentFile, ReadsTheSixItemsOfAnOpponent) {
    // readOpponentFile is given relative paths, so each file is written into this test's temporary
    // folder before it is read.
    TempCurrentFolder folder;
    folder.write("rat.txt", workedExample);
    const OpponentData data = readOpponentFile("rat.txt");
    EXPECT_EQ(data.width, 64);
    EXPECT_EQ(data.height, 80);
    EXPECT_EQ(data.speed, 60);
    EXPECT_EQ(data.frames, 4);
    EXPECT_EQ(data.health, 150);
    // The path keeps the backslash exactly as the file has it; it is not turned into a folder
    // separator here.
    EXPECT_EQ(data.picturePath, QStringLiteral("monsters\\rat.bmp"));
}

// The file is read as a stream, no further than its sixth item: a gigabyte after it (a sparse
// file, all NULs) costs nothing, and a gigabyte in place of an item is error 7 at once.
TEST(OpponentFile, ReadsAHugeFileNoFurtherThanItNeeds) {
    TempCurrentFolder folder;
    folder.write("rat.txt", workedExample);
    // 1ll << 30 is 1,073,741,824 bytes. The six items all lie in front of the added bytes, so a
    // reader that stops after item six never touches them.
    ASSERT_TRUE(QFile::resize(folder.path() + "/rat.txt", 1ll << 30));
    EXPECT_EQ(readOpponentFile("rat.txt").health, 150);

    // The file ends just after item 2's label. Once the file is resized, the NULs that follow form
    // a single field of about a gigabyte, which is refused once it passes 65536 bytes.
    folder.write("big.txt", "Width    =64\nHeight   =");
    ASSERT_TRUE(QFile::resize(folder.path() + "/big.txt", 1ll << 30));
    try {
        readOpponentFile("big.txt");
        FAIL() << "no error";
    } catch (const RunTimeError& error) {
        // The number is checked, and so is the whole report: the file name, the item, the line,
        // and the reason in brackets.
        EXPECT_EQ(error.number(), ErrorNumber::OutOfMemory);
        EXPECT_EQ(error.report(), QStringLiteral("Run-time error 7: Out of memory: big.txt, item "
                                                 "2, line 2 (a field longer than 65536 bytes)"));
    }
}

TEST(OpponentFile, FindsTheFileThroughBackslashesAndAnotherLetterCase) {
    TempCurrentFolder folder;
    folder.write("Monsters/Rat.TXT", workedExample);
    // The file on disk is Monsters/Rat.TXT and the request is monsters\rat.txt. The lookup treats
    // backslashes as folder separators and does not require the letter case to match.
    EXPECT_EQ(readOpponentFile("monsters\\rat.txt").health, 150);
}

TEST(OpponentFile, CountsOnlyTheLengthOfTheLabel) {
    // Every label here is the wrong word, but each is at least ten bytes long. The parser drops
    // the first ten bytes whatever they are, so "Frames:   " leaves " 4", the other-byte label
    // leaves " -7", and "Pic: - - -" leaves "r.bmp".
    const QByteArray bytes = "Width    =64\nHeight   =80\nSpeed    =60\nFrames:    4\n"
                             "\xC7\xE4\xEE\xF0\xEE\xE2\xFC\xE5:  -7\nPic: - - -r.bmp\n";
    const OpponentData data = parseOpponentFile(bytes, "rat.txt");
    EXPECT_EQ(data.frames, 4);
    // Health takes a negative value; the only range check is the one on the integer value itself.
    EXPECT_EQ(data.health, -7);
    EXPECT_EQ(data.picturePath, QStringLiteral("r.bmp"));
}

TEST(OpponentFile, GivesAnEmptyPathForAPathItemOfExactlyTenCharacters) {
    QByteArray bytes = workedExample;
    // "Picture  =" is exactly ten characters, so after the label is dropped nothing remains and
    // the path comes out empty. This is not an error.
    bytes.replace("Picture  =monsters\\rat.bmp", "Picture  =");
    EXPECT_EQ(parseOpponentFile(bytes, "rat.txt").picturePath, QString());
}

TEST(OpponentFile, ReadsTwoItemsOnOneLineAsOnTwoLines) {
    // A comma separates items the same way a line break does. The blank after a comma is skipped,
    // since " Frames   =4" would otherwise fail to parse. Double quotes keep a comma inside an
    // item, and the quotes themselves are removed.
    const QByteArray bytes = "Width    =64,Height   =80\nSpeed    =60, Frames   =4\n"
                             "Health   =150,\"Picture  =a, b.bmp\"\n";
    const OpponentData data = parseOpponentFile(bytes, "rat.txt");
    EXPECT_EQ(data.width, 64);
    EXPECT_EQ(data.height, 80);
    EXPECT_EQ(data.frames, 4);
    EXPECT_EQ(data.picturePath, QStringLiteral("a, b.bmp"));
}

TEST(OpponentFile, IgnoresEverythingAfterTheSixthItem) {
    const OpponentData data =
        parseOpponentFile(workedExample + "Extra\n\"unclosed\nx,y,z\n", "rat.txt");
    EXPECT_EQ(data.picturePath, QStringLiteral("monsters\\rat.bmp"));
}

// One failing input, built by replacing text in the worked example, together with the error
// number, item and line that the thrown error must carry.
struct FailureCase {
    const char* what;
    QByteArray from; // replaced in the worked example
    QByteArray to;
    ErrorNumber number;
    int item;
    int line;
};

TEST(OpponentFile, FailsWithTheNumberFileAndItem) {
    const FailureCase cases[] = {
        {"fewer than six items", "Picture  =monsters\\rat.bmp\r\n", "", ErrorNumber::PastEndOfFile,
         6, 6},
        {"an empty file", workedExample, "", ErrorNumber::PastEndOfFile, 1, 1},
        {"an item shorter than its label", "Speed    =60", "Speed=60", ErrorNumber::InvalidCall, 3,
         3},
        {"a picture item shorter than its label", "Picture  =monsters\\rat.bmp",
         "Pic=", ErrorNumber::InvalidCall, 6, 6},
        {"an integer item of just the label", "Frames   =4",
         "Frames   =", ErrorNumber::TypeMismatch, 4, 4},
        {"an integer item of the label and blanks", "Frames   =4",
         "Frames   =   ", ErrorNumber::TypeMismatch, 4, 4},
        {"not a number", "Height   =80", "Height   =eighty", ErrorNumber::TypeMismatch, 2, 2},
        {"a fraction", "Height   =80", "Height   =80.5", ErrorNumber::TypeMismatch, 2, 2},
        {"above the range", "Health   =150", "Health   =32768", ErrorNumber::Overflow, 5, 5},
        {"below the range", "Width    =64", "Width    =-32769", ErrorNumber::Overflow, 1, 1},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = workedExample;
        // The worked example has one item per line, so in every case the expected item and line
        // are the same number.
        bytes.replace(c.from, c.to);
        const RunTimeError error = opponentError(bytes);
        EXPECT_EQ(error.number(), c.number);
        EXPECT_EQ(error.place().file, QStringLiteral("rat.txt"));
        EXPECT_EQ(error.place().item, c.item);
        EXPECT_EQ(error.place().line, c.line);
        // Besides the structured place, the report text itself must name the item.
        EXPECT_TRUE(error.report().contains(QStringLiteral("item %1").arg(c.item)));
    }
}

TEST(OpponentFile, MissingFileIsError53NamingIt) {
    TempCurrentFolder folder;
    try {
        readOpponentFile("monsters\\rat.txt");
        FAIL() << "no error";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number(), ErrorNumber::FileNotFound);
        // The place records the path exactly as it was requested, backslash included, and not the
        // path searched on disk.
        EXPECT_EQ(error.place().file, QStringLiteral("monsters\\rat.txt"));
    }
}

TEST(IntegerValue, ConvertsSignedDecimalNumbersWithBlanksAround) {
    // Blanks and tabs around the number are dropped, one leading sign is allowed, and leading
    // zeros are taken in any count. The 27-character string still gives 32767, so digits are not
    // limited by their count.
    const std::pair<const char*, int> cases[] = {
        {"4", 4},         {" 4", 4},          {"\t-12 \t", -12},
        {"+7", 7},        {"007", 7},         {"-0", 0},
        {"32767", 32767}, {"-32768", -32768}, {"000000000000000000000032767", 32767},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseIntegerValue(QString::fromLatin1(text)), value);
    }
}

TEST(IntegerValue, RejectsWhatIsNoNumberAndWhatIsOutOfRange) {
    // Anything other than optional blanks, at most one sign placed directly before the digits, and
    // decimal digits is TypeMismatch. That includes an empty string, a sign alone, an inner blank,
    // a point, an exponent, a 0x prefix or trailing letters. Well-formed numbers outside the
    // 16-bit range are Overflow, even at 26 digits.
    const std::pair<const char*, ErrorNumber> cases[] = {
        {"", ErrorNumber::TypeMismatch},
        {"   ", ErrorNumber::TypeMismatch},
        {"-", ErrorNumber::TypeMismatch},
        {"- 5", ErrorNumber::TypeMismatch},
        {"+-5", ErrorNumber::TypeMismatch},
        {"4 5", ErrorNumber::TypeMismatch},
        {"4.0", ErrorNumber::TypeMismatch},
        {"1e3", ErrorNumber::TypeMismatch},
        {"0x10", ErrorNumber::TypeMismatch},
        {"12abc", ErrorNumber::TypeMismatch},
        {"32768", ErrorNumber::Overflow},
        {"-32769", ErrorNumber::Overflow},
        {"99999999999999999999999999", ErrorNumber::Overflow},
        {"-99999999999999999999999999", ErrorNumber::Overflow},
    };
    for (const auto& [text, number] : cases) {
        SCOPED_TRACE(text);
        try {
            parseIntegerValue(QString::fromLatin1(text));
            ADD_FAILURE() << "no error";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.number(), number);
        }
    }
}

TEST(IntegerValue, RejectsDigitsOfOtherScripts) {
    // Arabic-Indic and full-width digits are digits to Unicode, but not in the game's files.
    EXPECT_THROW(parseIntegerValue(QStringLiteral("\u0664")), RunTimeError);
    // Both characters are digits to Unicode, and both must be refused.
    EXPECT_THROW(parseIntegerValue(QStringLiteral("\uFF14")), RunTimeError);
}

// The scan goes on past an item whose value is refused, so the pack checker sees every one; the
// game raises the first, exactly as it did when it stopped there.
TEST(OpponentScan, ListsEveryRefusedItemInOrderAndTheGameRaisesTheFirst) {
    // Item 2 "tall" is not a number, item 4 "Fr=4" is shorter than its label, and item 5 99999 is
    // out of range. Items 1, 3 and 6 are still read.
    const QByteArray bytes = "Width    =40\r\nHeight   =tall\r\nSpeed    =50\r\nFr=4\r\n"
                             "Health   =99999\r\nPicture  =rat.png\r\n";
    const OpponentScan scan = scanOpponentBytes(bytes, "rat.txt");
    // The scan returns one finding for each refused item instead of throwing, in the order the
    // items appear in the file.
    ASSERT_EQ(scan.findings.size(), 3u);
    const struct {
        ErrorNumber number;
        int item;
    } expected[] = {
        {ErrorNumber::TypeMismatch, 2}, {ErrorNumber::InvalidCall, 4}, {ErrorNumber::Overflow, 5}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(scan.findings[i].number, expected[i].number) << i;
        EXPECT_EQ(scan.findings[i].place.file, QStringLiteral("rat.txt"));
        EXPECT_EQ(scan.findings[i].place.item, expected[i].item);
        EXPECT_EQ(scan.findings[i].place.line, expected[i].item);
    }
    // read marks which of the six items produced a value: the refused items 2, 4 and 5 are false.
    EXPECT_EQ(scan.read, (std::array<bool, 6>{true, false, true, false, false, true}));
    EXPECT_EQ(scan.data.width, 40);
    EXPECT_EQ(scan.data.speed, 50);
    EXPECT_EQ(scan.data.picturePath, QStringLiteral("rat.png"));
    EXPECT_EQ(scan.lines[5], 6);
    // The throwing parse reports only the first refusal, and its report is identical to the one
    // the first finding builds.
    EXPECT_EQ(opponentError(bytes).report(), scan.findings.front().error().report());
}

TEST(OpponentScan, EndsAtTheFilesEndOrAMissingFile) {
    // Item 1 is refused, item 2 is read, and the file ends before item 3. The scan records
    // PastEndOfFile at item 3 and adds no findings for items 4 to 6.
    const OpponentScan cut = scanOpponentBytes("Width    =x\r\nHeight   =20\r\n", "rat.txt");
    ASSERT_EQ(cut.findings.size(), 2u);
    EXPECT_EQ(cut.findings[0].number, ErrorNumber::TypeMismatch);
    EXPECT_EQ(cut.findings[1].number, ErrorNumber::PastEndOfFile);
    EXPECT_EQ(cut.findings[1].place.item, 3);

    TempCurrentFolder folder;
    // A missing file is also a finding, not an exception. It is the only finding, and it names the
    // path as given.
    const OpponentScan missing = scanOpponentFile("ghost.txt");
    ASSERT_EQ(missing.findings.size(), 1u);
    EXPECT_EQ(missing.findings[0].number, ErrorNumber::FileNotFound);
    EXPECT_EQ(missing.findings[0].place.file, QStringLiteral("ghost.txt"));
}

} // namespace
} // namespace dustmire
