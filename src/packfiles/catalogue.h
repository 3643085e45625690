// Reads the opponent catalogue "Vop_main.ini" into the list of names and the path table.
#pragma once

#include "packfiles/finding.h"
#include "runtime/game_rules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace dustmire {

struct Catalogue {
    QStringList names;                                        // list rows, in file order
    std::array<QString, catalogueCapacity + 1> opponentFiles; // entry k = record k; 0 never filled
};

// What a scan of the catalogue gives: the records read whole before anything went wrong, and
// what did. The game stops at its first finding, so there is at most one.
struct CatalogueScan {
    Catalogue catalogue;
    int records = 0;         // records read whole (at most catalogueCapacity)
    bool holdsField = false; // the file held at least one field (a name)
    std::vector<Finding> findings;
    // Only when asked to count on past a record too many: the records the file holds, counted up
    // to the limit given (`countedAll` false when the file holds more).
    int recordsCounted = 0;
    bool countedAll = true;
};

// Scans the file as a stream. Findings, naming the file: 53 missing or no ordinary file; 62 empty
// or an unfinished last record; 9 a record past catalogueCapacity (found as soon as its name is
// read); 7 a field or line past the reader's limit. With `countUpTo` above 0, a record too many
// does not end the reading: the records are counted on (not kept) up to that many.
CatalogueScan scanCatalogue(const QString& fileName = QString::fromLatin1(catalogueFileName),
                            int countUpTo = 0);

// The same from the file's bytes already in memory; `fileName` only names it in reports.
CatalogueScan scanCatalogueBytes(const QByteArray& bytes, const QString& fileName,
                                 int countUpTo = 0);

// The game's reading: the scan, its first finding thrown as the run-time error.
Catalogue readCatalogue(const QString& fileName = QString::fromLatin1(catalogueFileName));
Catalogue parseCatalogue(const QByteArray& bytes, const QString& fileName);

} // namespace dustmire
