// Feeds raw bytes to the field reader and the catalogue reader.
#include "packfiles/catalogue.h"
#include "packfiles/field_reader.h"
#include "runtime/run_time_error.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Every field until the end of the file; each one begins on a line the reader has reached.
void readAllFields(const QByteArray& bytes) {
    dustmire::FieldReader reader(bytes, QStringLiteral("fields.txt"));
    int lastLine = 0;
    for (qsizetype fields = 0; fields <= bytes.size() + 1; ++fields) {
        try {
            reader.readField();
        } catch (const dustmire::RunTimeError& error) {
            // The end of the file, or a field past the reader's limit.
            check(error.number() == dustmire::ErrorNumber::PastEndOfFile ||
                  error.number() == dustmire::ErrorNumber::OutOfMemory);
            return;
        }
        check(reader.line() >= lastLine && reader.line() >= 1);
        lastLine = reader.line();
    }
    // Every field consumes at least one byte, but for the one empty field after a comma at the
    // very end; so the loop above must have reached the end of the file.
    check(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    readAllFields(bytes);
    // The pack checker's scan, counting on past a record too many, tells the game's own story.
    const QString name = QStringLiteral("Vop_main.ini");
    const dustmire::CatalogueScan game = dustmire::scanCatalogueBytes(bytes, name);
    const dustmire::CatalogueScan counted = dustmire::scanCatalogueBytes(bytes, name, 1000);
    check(game.findings.size() <= 1 && counted.findings.size() == game.findings.size());
    check(counted.records == game.records && counted.catalogue.names == game.catalogue.names);
    if (!game.findings.empty())
        check(counted.findings.front().error().report() == game.findings.front().error().report());
    try {
        const dustmire::Catalogue catalogue =
            dustmire::parseCatalogue(bytes, QStringLiteral("Vop_main.ini"));
        check(!catalogue.names.isEmpty() && catalogue.names.size() <= dustmire::catalogueCapacity);
        check(catalogue.opponentFiles[0].isEmpty());
    } catch (const dustmire::RunTimeError& error) {
        const auto number = error.number();
        check(number == dustmire::ErrorNumber::PastEndOfFile ||
              number == dustmire::ErrorNumber::SubscriptRange ||
              number == dustmire::ErrorNumber::OutOfMemory);
        check(error.place().file == QStringLiteral("Vop_main.ini") && error.place().record >= 1);
        check(!error.report().isEmpty());
    }
    return 0;
}
