// dustmire-check --show DIR: a picture of every opponent's sheet and a film of it in the fight.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace dustmire {

// For every opponent of the pack in `folder`, writes into `outDir` (created when missing)
// NN-NAME.png, its sheet with the fight's grid and marks, and NN-NAME.webp, the film of its walk
// and hits; NN is its record in the catalogue and NAME its name reduced to letters, digits and
// dashes. Nothing is written anywhere else, and an entry of DIR that is a link is never
// followed. Both folders are taken by their bytes. Adds a line per opponent to `report`.
// Returns false when DIR cannot be made or opened (the report says why).
bool showPack(const QByteArray& folder, const QByteArray& outDir, QStringList& report);

// The file name (without extension) of record `record` named `name`.
QString shownFileName(int record, const QString& name);

} // namespace dustmire
