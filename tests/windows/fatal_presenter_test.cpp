// The fatal report's message box stays away from headless platforms, so nothing blocks there.
#include "windows/fatal_presenter.h"

#include "runtime/fatal.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <optional>

namespace dustmire {
namespace {

TEST(FatalPresenter, ShowsNoMessageBoxOnTheOffscreenPlatform) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    installFatalPresenter();
    std::optional<int> status;
    setFatalExit([&](int s) { status = s; });
    ::testing::internal::CaptureStderr();
    // With a message box this would wait for a click that never comes.
    reportFatal(RunTimeError(ErrorNumber::InvalidPicture, {"rat.bmp"}));
    const std::string written = ::testing::internal::GetCapturedStderr();
    setFatalExit({});
    EXPECT_EQ(status, 1);
    EXPECT_NE(written.find("Run-time error 481: Invalid picture: rat.bmp"), std::string::npos);
}

} // namespace
} // namespace dustmire
