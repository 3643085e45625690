// Opening the files that the game's data name, as the original platform would find them.
#pragma once

#include <QByteArray>
#include <QString>

namespace dustmire {

// Finds the file a data file names: relative to the current directory, a backslash is a folder
// separator, and where no file has the exact name a single one differing only in letter case
// is taken. Throws RunTimeError 53 naming the file when there is none, or when several differ
// only in case (the detail lists them).
QString resolveGameFile(const QString& name);

// Reads the whole of such a file; throws 53 when it cannot be found or read.
QByteArray readGameFile(const QString& name);

} // namespace dustmire
