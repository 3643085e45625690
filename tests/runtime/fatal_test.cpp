// The fatal report: one line on stderr, the presenter, and exit status 1.
#include "runtime/fatal.h"

#include <gtest/gtest.h>

#include <optional>

namespace dustmire {
namespace {

TEST(FatalReport, WritesOneLinePresentsItAndEndsWithStatus1) {
    std::optional<int> status;
    QString presented;
    setFatalExit([&](int s) { status = s; });
    setFatalPresenter([&](const QString& report) { presented = report; });

    const RunTimeError error(ErrorNumber::FileNotFound, {"Vop_main.ini"});
    ::testing::internal::CaptureStderr();
    reportFatal(error);
    const std::string written = ::testing::internal::GetCapturedStderr();

    setFatalExit({});
    setFatalPresenter({});
    EXPECT_EQ(written, "dustmire: Run-time error 53: File not found: Vop_main.ini\n");
    EXPECT_EQ(presented, error.report());
    EXPECT_EQ(status, 1);
}

} // namespace
} // namespace dustmire
