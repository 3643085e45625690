// Checked 16-bit arithmetic: results at both ends of the range, and one step beyond.
#include "runtime/int16.h"

#include "runtime/run_time_error.h"

#include <gtest/gtest.h>

#include <functional>

namespace dustmire {
namespace {

// Passes only when the operation throws a RunTimeError numbered Overflow; returning normally
// records a failure, and an exception of any other type is not caught here.
void expectOverflow(const std::function<void()>& operation) {
    try {
        operation();
        ADD_FAILURE() << "no overflow";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number(), ErrorNumber::Overflow);
    }
}

// Each result lands exactly on a limit: 181 * 181 = 32761 is the largest square that fits, and
// -256 * 128 reaches -32768 exactly.
TEST(Int16, GivesResultsUpToBothEndsOfTheRange) {
    EXPECT_EQ(toInt16(32767), 32767);
    EXPECT_EQ(toInt16(-32768), -32768);
    EXPECT_EQ(add16(32766, 1), 32767);
    EXPECT_EQ(sub16(-32767, 1), -32768);
    EXPECT_EQ(mul16(-256, 128), -32768);
    EXPECT_EQ(mul16(181, 181), 32761);
    EXPECT_EQ(neg16(-32767), 32767);
}

// Each call goes one step past a limit: 256 * 128 = 32768, and -32768 has no positive 16-bit
// negation.
TEST(Int16, OverflowsOneStepBeyondEitherEnd) {
    expectOverflow([] { toInt16(32768); });
    expectOverflow([] { toInt16(-32769); });
    expectOverflow([] { add16(32767, 1); });
    expectOverflow([] { add16(-32768, -1); });
    expectOverflow([] { sub16(-32768, 1); });
    expectOverflow([] { sub16(32767, -1); });
    expectOverflow([] { mul16(256, 128); });
    expectOverflow([] { mul16(-256, -128); });
    expectOverflow([] { neg16(-32768); });
}

} // namespace
} // namespace dustmire
