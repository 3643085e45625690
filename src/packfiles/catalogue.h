// Reads the opponent catalogue "Vop_main.ini" into the list of names and the path table.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

namespace dustmire {

constexpr int catalogueCapacity = 100;

struct Catalogue {
    QStringList names;                                        // list rows, in file order
    std::array<QString, catalogueCapacity + 1> opponentFiles; // entry k = record k; 0 never filled
};

// Reads the file as a stream. Errors, naming the file: 53 missing or no ordinary file; 62 empty
// or an unfinished last record; 9 a 101st record; 7 a field or line past the reader's limit.
Catalogue readCatalogue(const QString& fileName = QStringLiteral("Vop_main.ini"));

// The same from the file's bytes already in memory; `fileName` only names it in reports.
Catalogue parseCatalogue(const QByteArray& bytes, const QString& fileName);

} // namespace dustmire
