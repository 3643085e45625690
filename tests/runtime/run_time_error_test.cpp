// Run-time errors: the platform's messages and the one-line report.
#include "runtime/run_time_error.h"

#include <gtest/gtest.h>

namespace dustmire {
namespace {

// Each error number must map to its fixed message text, compared after decoding the expected text
// as UTF-8.
TEST(RunTimeError, CarriesThePlatformMessageForEachNumber) {
    const std::pair<ErrorNumber, const char*> messages[] = {
        {ErrorNumber::InvalidCall, "Invalid procedure call or argument"},
        {ErrorNumber::Overflow, "Overflow"},
        {ErrorNumber::OutOfMemory, "Out of memory"},
        {ErrorNumber::SubscriptRange, "Subscript out of range"},
        {ErrorNumber::TypeMismatch, "Type mismatch"},
        {ErrorNumber::FileNotFound, "File not found"},
        {ErrorNumber::PastEndOfFile, "Input past end of file"},
        {ErrorNumber::InvalidValue, "Invalid property value"},
        {ErrorNumber::InvalidPicture, "Invalid picture"},
    };
    for (const auto& [number, message] : messages)
        EXPECT_EQ(RunTimeError(number).message(), QString::fromUtf8(message));
}

// The place's four fields show up in the report as file, record and line, with the zero third
// field left out; the detail follows in parentheses, and what() must hold the same text as
// report().
TEST(RunTimeError, ReportNamesNumberMessageFilePlaceAndDetail) {
    const RunTimeError error(ErrorNumber::SubscriptRange, {"Vop_main.ini", 101, 0, 101},
                             "at most 100 opponents");
    EXPECT_EQ(error.report(), QStringLiteral("Run-time error 9: Subscript out of range: "
                                             "Vop_main.ini, record 101, line 101 "
                                             "(at most 100 opponents)"));
    EXPECT_STREQ(error.what(), error.report().toStdString().c_str());
}

// Zero or absent place fields are dropped from the report: with no place only the number and
// message remain, and {file, 0, 3, 0} shows just the file and item 3.
TEST(RunTimeError, ReportLeavesOutWhatIsNotKnown) {
    EXPECT_EQ(RunTimeError(ErrorNumber::Overflow).report(),
              QStringLiteral("Run-time error 6: Overflow"));
    EXPECT_EQ(RunTimeError(ErrorNumber::TypeMismatch, {"Крыса.txt", 0, 3, 0}).report(),
              QStringLiteral("Run-time error 13: Type mismatch: Крыса.txt, item 3"));
}

TEST(RunTimeError, AtFillsInOnlyThePartsNotYetKnown) {
    RunTimeError error(ErrorNumber::PastEndOfFile, {"", 0, 0, 7});
    (void)error.what();
    error.at({"rat.txt", 0, 6, 2});
    EXPECT_EQ(error.place().file, QStringLiteral("rat.txt"));
    EXPECT_EQ(error.place().item, 6);
    EXPECT_EQ(error.place().line, 7);
    EXPECT_STREQ(error.what(),
                 "Run-time error 62: Input past end of file: rat.txt, item 6, line 7");
}

// NUL, control characters, DEL and 0x9b are written as backslash escapes so the report stays on
// one line; the name's own backslash and its Cyrillic letters pass through unchanged.
TEST(RunTimeError, ReportIsOneLineWhateverANameHolds) {
    const QString name = QStringLiteral("en") + QChar(u'\0') + QStringLiteral("\x1b[2J\r\n\t\x7f") +
                         QChar(u'\x9b') + QStringLiteral("Крыса\\rat.txt");
    const RunTimeError error(ErrorNumber::FileNotFound, {name}, QStringLiteral("bell\a"));
    EXPECT_EQ(error.report(), QStringLiteral("Run-time error 53: File not found: "
                                             "en\\0\\x1b[2J\\r\\n\\t\\x7f\\x9bКрыса\\rat.txt "
                                             "(bell\\x07)"));
    // The escaped line survives being written as a C string.
    EXPECT_EQ(QString::fromUtf8(error.what()), error.report());
}

// An empty name is shown as two quote marks; a 3010-character name is cut around the middle with
// "...", keeps its tail, notes its full length, and the report stays under 300 characters.
TEST(RunTimeError, ReportNamesAnEmptyPathAndCutsAVeryLongOneInTheMiddle) {
    EXPECT_EQ(RunTimeError(ErrorNumber::FileNotFound, {namedFile(QString())}).report(),
              QStringLiteral("Run-time error 53: File not found: \"\""));
    const QString longName = QString(3000, u'a') + QStringLiteral("\\ghost.txt");
    const QString report = RunTimeError(ErrorNumber::FileNotFound, {longName}).report();
    EXPECT_TRUE(report.contains(QStringLiteral("aaa...aaa"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\\ghost.txt (3010 characters)")))
        << report.toStdString();
    EXPECT_LT(report.size(), 300);
}

// note() appends to the detail and joins later notes with "; "; what() read before a note must
// show that note afterwards.
TEST(RunTimeError, NoteAddsToTheDetail) {
    RunTimeError error(ErrorNumber::FileNotFound, {"rat.txt"});
    (void)error.what();
    error.note(QStringLiteral("named in Vop_main.ini, record 2"));
    EXPECT_STREQ(error.what(), "Run-time error 53: File not found: rat.txt (named in "
                               "Vop_main.ini, record 2)");
    error.note(QStringLiteral("more"));
    EXPECT_EQ(error.detail(), QStringLiteral("named in Vop_main.ini, record 2; more"));
}

} // namespace
} // namespace dustmire
