// The bundled opponent pack: every file of it, made from code.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace dustmire::pack {

struct PackFile {
    QString path; // relative to the pack folder, '/' between folders
    QByteArray bytes;
};

// Every file of the pack, in a fixed order. The same program always makes the same bytes.
QList<PackFile> packFiles();

// Writes the pack into the folder (made if missing). Returns false, with a message, on the
// first file that cannot be written.
bool writePack(const QString& folder, QString* error);

} // namespace dustmire::pack
