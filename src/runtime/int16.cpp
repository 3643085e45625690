// Checked 16-bit signed arithmetic.
#include "runtime/int16.h"

#include "runtime/run_time_error.h"

#include <limits>

namespace dustmire {

// Compares in the wide type before narrowing, so the cast never wraps: 32767 passes, while 32768
// or -32769 throws Overflow instead of turning into another number.
int16 toInt16(long long value) {
    if (value < std::numeric_limits<int16>::min() || value > std::numeric_limits<int16>::max())
        throw RunTimeError(ErrorNumber::Overflow);
    return static_cast<int16>(value);
}

int16 add16(int16 a, int16 b) {
    return toInt16(static_cast<long long>(a) + b);
}
int16 sub16(int16 a, int16 b) {
    return toInt16(static_cast<long long>(a) - b);
}
int16 mul16(int16 a, int16 b) {
    return toInt16(static_cast<long long>(a) * b);
}
// Negating -32768 gives 32768, which does not fit, so neg16(-32768) throws Overflow.
int16 neg16(int16 a) {
    return toInt16(-static_cast<long long>(a));
}

} // namespace dustmire
