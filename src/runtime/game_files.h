// Opening the files that the game's data name, as the original platform would find them.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace dustmire {

// Bounds on a path a data file names, far above any real one; a longer path is error 53.
constexpr qsizetype maxPathLength = 4096; // characters
constexpr qsizetype maxPathParts = 256;   // folder names and the file name, '.' and '..' included

// Finds the file a data file names: relative to the current directory, a backslash is a folder
// separator, '.' and '..' are taken off the path before any folder is looked at (as the
// original platform does), and where no file has the exact name a single one differing only in
// letter case is taken; each folder is listed at most once. Throws RunTimeError 53 naming the
// file when there is none, when several differ only in case (the detail lists them), when the
// path is too long, or when what it names is no ordinary file (a folder, a pipe, a device, a
// link to nothing: the detail says which).
QString resolveGameFile(const QString& name);

// Finds the file as above and opens it for reading without ever blocking on a pipe or a
// device: it is opened without waiting and must prove an ordinary file. Throws 53 as above.
std::unique_ptr<QFile> openGameFile(const QString& name);

// The entries of `folder` (of any kind: files, folders, pipes, links to nothing) whose names
// equal `name` but for letter case, the exact one included.
QStringList entriesNamedLike(const QString& folder, const QString& name);

} // namespace dustmire
