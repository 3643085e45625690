// Reads the opponent catalogue: records of two fields, the name and the data-file path.
#include "packfiles/catalogue.h"

#include "packfiles/field_reader.h"
#include "packfiles/game_files.h"
#include "runtime/run_time_error.h"

namespace dustmire {

namespace {

Catalogue readRecords(FieldReader& reader) {
    const QString& fileName = reader.fileName();
    Catalogue catalogue;
    // The end of the file is looked for only after a whole record, so the first record is
    // always read and a file that ends inside a record fails.
    for (int record = 1;; ++record) {
        try {
            catalogue.names << reader.readField();
            if (record > catalogueCapacity) {
                throw RunTimeError(ErrorNumber::SubscriptRange,
                                   {fileName, record, 0, reader.line()},
                                   QStringLiteral("at most %1 opponents").arg(catalogueCapacity));
            }
            catalogue.opponentFiles[static_cast<std::size_t>(record)] = reader.readField();
            if (reader.atEnd())
                return catalogue;
        } catch (RunTimeError& error) {
            error.at({fileName, record, 0, 0});
            throw;
        }
    }
}

} // namespace

Catalogue parseCatalogue(const QByteArray& bytes, const QString& fileName) {
    FieldReader reader(bytes, fileName);
    return readRecords(reader);
}

Catalogue readCatalogue(const QString& fileName) {
    FieldReader reader(openGameFile(fileName), fileName);
    return readRecords(reader);
}

} // namespace dustmire
