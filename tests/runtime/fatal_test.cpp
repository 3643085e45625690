// The fatal report: one line on stderr, the presenter, and exit status 1.
#include "runtime/fatal.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace dustmire {
namespace {

TEST(FatalReport, WritesOneLinePresentsItAndEndsWithStatus1) {
    std::optional<int> status;
    QString presented;
    // The hooks capture locals, so reportFatal records the status instead of ending the process.
    // Resetting them with empty functions before the test ends keeps later tests from calling into
    // lambdas whose captures are gone.
    setFatalExit([&](int s) { status = s; });
    setFatalPresenter([&](const QString& report) { presented = report; });

    const RunTimeError error(ErrorNumber::FileNotFound, {"Vop_main.ini"});
    ::testing::internal::CaptureStderr();
    reportFatal(error);
    const std::string written = ::testing::internal::GetCapturedStderr();

    setFatalExit({});
    setFatalPresenter({});
    // The stderr line is "dustmire: " followed by the error's report and a newline.
    EXPECT_EQ(written, "dustmire: Run-time error 53: File not found: Vop_main.ini\n");
    EXPECT_EQ(presented, error.report());
    EXPECT_EQ(status, 1);
}

TEST(FatalReport, OnlyTheFirstReportCountsUntilTheGameRunsAfresh) {
    std::vector<int> exits;
    int presented = 0;
    setFatalExit([&](int s) { exits.push_back(s); });
    setFatalPresenter([&](const QString&) { ++presented; });
    EXPECT_FALSE(isGameStopped());

    ::testing::internal::CaptureStderr();
    reportFatal(RunTimeError(ErrorNumber::Overflow));
    EXPECT_TRUE(isGameStopped());
    // Whatever ran on while the first report was shown adds nothing.
    reportFatal(RunTimeError(ErrorNumber::FileNotFound, {"rat.txt"}));
    const std::string written = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(written, "dustmire: Run-time error 6: Overflow\n");
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(exits, std::vector<int>{1});
    setFatalExit({});
    setFatalPresenter({});
    // Once both hooks are reset, isGameStopped is false again, so no stopped state reaches the
    // next test.
    EXPECT_FALSE(isGameStopped());
}

} // namespace
} // namespace dustmire
