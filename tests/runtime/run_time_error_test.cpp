// Run-time errors: the platform's messages and the one-line report.
#include "runtime/run_time_error.h"

#include <gtest/gtest.h>

namespace dustmire {
namespace {

TEST(RunTimeError, CarriesThePlatformMessageForEachNumber) {
    const std::pair<ErrorNumber, const char*> messages[] = {
        {ErrorNumber::InvalidCall, "Invalid procedure call or argument"},
        {ErrorNumber::Overflow, "Overflow"},
        {ErrorNumber::SubscriptRange, "Subscript out of range"},
        {ErrorNumber::TypeMismatch, "Type mismatch"},
        {ErrorNumber::FileNotFound, "File not found"},
        {ErrorNumber::PastEndOfFile, "Input past end of file"},
        {ErrorNumber::InvalidPicture, "Invalid picture"},
    };
    for (const auto& [number, message] : messages)
        EXPECT_EQ(RunTimeError(number).message(), QString::fromUtf8(message));
}

TEST(RunTimeError, ReportNamesNumberMessageFilePlaceAndDetail) {
    const RunTimeError error(ErrorNumber::SubscriptRange, {"Vop_main.ini", 101, 0, 101},
                             "at most 100 opponents");
    EXPECT_EQ(error.report(), QStringLiteral("Run-time error 9: Subscript out of range: "
                                             "Vop_main.ini, record 101, line 101 "
                                             "(at most 100 opponents)"));
    EXPECT_STREQ(error.what(), error.report().toStdString().c_str());
}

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

} // namespace
} // namespace dustmire
