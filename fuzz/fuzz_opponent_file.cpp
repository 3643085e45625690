// Feeds raw bytes to the opponent data file reader and to the whole-number conversion.
#include "packfiles/opponent_file.h"
#include "runtime/cp1251.h"
#include "runtime/run_time_error.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        dustmire::parseOpponentFile(bytes, QStringLiteral("rat.txt"));
    } catch (const dustmire::RunTimeError& error) {
        const auto number = error.number();
        check(number == dustmire::ErrorNumber::PastEndOfFile ||
              number == dustmire::ErrorNumber::InvalidCall ||
              number == dustmire::ErrorNumber::TypeMismatch ||
              number == dustmire::ErrorNumber::Overflow ||
              number == dustmire::ErrorNumber::OutOfMemory);
        check(error.place().file == QStringLiteral("rat.txt"));
        check(error.place().item >= 1 && error.place().item <= 6);
    }

    // A number that converts writes back to itself.
    const QString text = dustmire::decodeCp1251(bytes);
    try {
        const dustmire::int16 value = dustmire::parseIntegerValue(text);
        check(dustmire::parseIntegerValue(QString::number(value)) == value);
        bool ok = false;
        const int plain = text.trimmed().toInt(&ok);
        check(!ok || plain == value);
    } catch (const dustmire::RunTimeError& error) {
        check(error.number() == dustmire::ErrorNumber::TypeMismatch ||
              error.number() == dustmire::ErrorNumber::Overflow);
    }
    return 0;
}
