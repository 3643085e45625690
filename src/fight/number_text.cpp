// Decimal numbers written straight into a text, without a temporary string.
#include "fight/number_text.h"

#include <array>

namespace dustmire {

namespace {

void appendDigits(QString& text, int value) {
    // Work on the magnitude as unsigned, so that the smallest int has one too.
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    std::array<char16_t, 12> digits{};
    int count = 0;
    do {
        digits[static_cast<size_t>(count++)] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0)
        text.append(QChar(digits[static_cast<size_t>(--count)]));
}

} // namespace

void writeNumber(QString& text, int value) {
    text.resize(0);
    if (value < 0)
        text.append(QLatin1Char('-'));
    appendDigits(text, value);
}

void appendSignedNumber(QString& text, int value) {
    text.append(value < 0 ? QLatin1Char('-') : QLatin1Char(' '));
    appendDigits(text, value);
}

} // namespace dustmire
