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
    // The scan lists its findings in the file's order; only the file's end or the reader's limit
    // ends it, as its last finding.
    const dustmire::OpponentScan scan =
        dustmire::scanOpponentBytes(bytes, QStringLiteral("rat.txt"));
    int lastItem = 0;
    for (std::size_t i = 0; i < scan.findings.size(); ++i) {
        const dustmire::Finding& finding = scan.findings[i];
        check(finding.place.item > lastItem);
        lastItem = finding.place.item;
        check(!scan.read[static_cast<std::size_t>(finding.place.item - 1)]);
        if (finding.number == dustmire::ErrorNumber::PastEndOfFile ||
            finding.number == dustmire::ErrorNumber::OutOfMemory)
            check(i + 1 == scan.findings.size());
    }
    try {
        dustmire::parseOpponentFile(bytes, QStringLiteral("rat.txt"));
        check(scan.findings.empty());
    } catch (const dustmire::RunTimeError& error) {
        const auto number = error.number();
        check(number == dustmire::ErrorNumber::PastEndOfFile ||
              number == dustmire::ErrorNumber::InvalidCall ||
              number == dustmire::ErrorNumber::TypeMismatch ||
              number == dustmire::ErrorNumber::Overflow ||
              number == dustmire::ErrorNumber::OutOfMemory);
        check(error.place().file == QStringLiteral("rat.txt"));
        check(error.place().item >= 1 && error.place().item <= 6);
        check(!scan.findings.empty() && scan.findings.front().error().report() == error.report());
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
