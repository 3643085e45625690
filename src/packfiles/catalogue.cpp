// Reads the opponent catalogue: records of two fields, the name and the data-file path.
#include "packfiles/catalogue.h"

#include "packfiles/field_reader.h"
#include "packfiles/game_files.h"
#include "runtime/run_time_error.h"

namespace dustmire {

namespace {

// Reads the records after the first one too many, keeping none, only to count them.
void countOn(FieldReader& reader, CatalogueScan& scan, int countUpTo) {
    scan.recordsCounted = catalogueCapacity + 1;
    try {
        reader.readField(); // the path of the record too many
        while (scan.recordsCounted < countUpTo && !reader.atEnd()) {
            reader.readField();
            reader.readField();
            ++scan.recordsCounted;
        }
        scan.countedAll = reader.atEnd();
    } catch (const RunTimeError&) {
        // The count is what could be read; the finding already stands.
    }
}

void scanRecords(FieldReader& reader, CatalogueScan& scan, int countUpTo) {
    const QString& fileName = reader.fileName();
    // The end of the file is looked for only after a whole record, so the first record is
    // always read and a file that ends inside a record fails.
    for (int record = 1;; ++record) {
        try {
            QString name = reader.readField();
            scan.holdsField = true;
            if (record > catalogueCapacity) {
                scan.findings.push_back(
                    {ErrorNumber::SubscriptRange,
                     {fileName, record, 0, reader.line()},
                     QStringLiteral("at most %1 opponents").arg(catalogueCapacity)});
                if (countUpTo > 0)
                    countOn(reader, scan, countUpTo);
                return;
            }
            QString path = reader.readField();
            scan.catalogue.names << std::move(name);
            scan.catalogue.opponentFiles[static_cast<std::size_t>(record)] = std::move(path);
            scan.records = record;
            if (reader.atEnd())
                return;
        } catch (RunTimeError& error) {
            error.at({fileName, record, 0, 0});
            scan.findings.push_back(Finding::of(error));
            return;
        }
    }
}

} // namespace

CatalogueScan scanCatalogueBytes(const QByteArray& bytes, const QString& fileName, int countUpTo) {
    CatalogueScan scan;
    FieldReader reader(bytes, fileName);
    scanRecords(reader, scan, countUpTo);
    return scan;
}

CatalogueScan scanCatalogue(const QString& fileName, int countUpTo) {
    CatalogueScan scan;
    std::unique_ptr<QFile> file;
    try {
        file = openGameFile(fileName);
    } catch (const RunTimeError& error) {
        scan.findings.push_back(Finding::of(error));
        return scan;
    }
    FieldReader reader(std::move(file), fileName);
    scanRecords(reader, scan, countUpTo);
    return scan;
}

Catalogue parseCatalogue(const QByteArray& bytes, const QString& fileName) {
    CatalogueScan scan = scanCatalogueBytes(bytes, fileName);
    raiseFirst(scan.findings);
    return std::move(scan.catalogue);
}

Catalogue readCatalogue(const QString& fileName) {
    CatalogueScan scan = scanCatalogue(fileName);
    raiseFirst(scan.findings);
    return std::move(scan.catalogue);
}

} // namespace dustmire
