// Checked 16-bit signed arithmetic: every result outside -32768..32767 is an Overflow error.
#pragma once

#include <cstdint>

namespace dustmire {

using int16 = std::int16_t;

// Converts a wider whole number to 16 bits; throws RunTimeError 6 (Overflow) when it does not fit.
int16 toInt16(long long value);

int16 add16(int16 a, int16 b);
int16 sub16(int16 a, int16 b);
int16 mul16(int16 a, int16 b);
int16 neg16(int16 a);

} // namespace dustmire
