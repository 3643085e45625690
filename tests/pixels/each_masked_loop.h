// Tests run once for each masked row loop the pixels may use: a case per loop, named for it, and
// skipped where this processor lacks the loop's instructions.
#pragma once

#include "pixels/masked_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace dustmire::testing {

class EachMaskedLoop : public ::testing::TestWithParam<MaskedLoop> {
protected:
    void SetUp() override {
        if (!canRun(GetParam()))
            GTEST_SKIP() << "this processor lacks the instructions";
    }
};

inline std::string maskedLoopName(const ::testing::TestParamInfo<MaskedLoop>& info) {
    switch (info.param) {
    case MaskedLoop::Plain:
        return "Plain";
    case MaskedLoop::Avx2:
        return "Avx2";
    case MaskedLoop::Avx512:
        return "Avx512";
    }
    return "Unknown";
}

} // namespace dustmire::testing

// Runs the suite's TEST_P cases for every loop, the cases named `prefix`/suite.case/loop.
#define DUSTMIRE_FOR_EACH_MASKED_LOOP(prefix, suite)                                               \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        prefix, suite, ::testing::Values(MaskedLoop::Plain, MaskedLoop::Avx2, MaskedLoop::Avx512), \
        ::dustmire::testing::maskedLoopName)
