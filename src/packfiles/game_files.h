// Opening the files that the game's data name, as the original platform would find them.
#pragma once

#include "runtime/game_rules.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace dustmire {

// A file found for a name the data gave.
struct GameFilePath {
    QString name;      // as the data named it, for reports
    QByteArray native; // the path as the system takes it: relative to the current folder unless
                       // the data named an absolute one. It may hold names that are no UTF-8
                       // (a pack's names in code page 1251), so it never goes through a QString.
    QString readable;  // the absolute path for a person to read (see readableName)
};

// Finds the file a data file names: relative to the current directory, a backslash is a folder
// separator, '.' and '..' are taken off the path before any folder is looked at (as the
// original platform does), and where no entry has the exact name a single one differing only
// in letter case is taken; where none has the name in any case, the name as the original
// platform reads it (platformName: trailing dots and spaces off) is looked for the same way.
// Each folder is listed at most once. A name on disk that is no UTF-8
// is compared as decoded from code page 1251, else from 866 (file_names.h): the same letters
// first, then another case. Throws RunTimeError 53 naming the file when there is none, when
// several match equally well (the detail lists them), when the path is too long, or when what
// it names is no ordinary file (a folder, a pipe, a device, a link to nothing: the detail says
// which).
GameFilePath resolveGameFile(const QString& name);

// Finds the file as above and opens it by its bytes for reading, without ever blocking on a
// pipe or a device: it is opened without waiting and must prove an ordinary file. Throws 53.
std::unique_ptr<QFile> openGameFile(const QString& name);
std::unique_ptr<QFile> openGameFile(const GameFilePath& found);

// What tells a file's contents apart without reading them: while the device, inode, size and
// modification time (to the nanosecond) stay the same, the file has been neither replaced nor
// written.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file a data file names, found as resolveGameFile finds it; none when it
// finds none.
std::optional<FileStamp> gameFileStamp(const QString& name);

// An entry of a folder whose name matches a name the data gave.
struct MatchingEntry {
    QByteArray native; // its name as the system gives it
    QString decoded;   // the name as it was compared
    bool exact = false;
    int codePage = 0; // 0 for UTF-8, else the code page it was decoded from
};

// The entries of the folder `folder` (bytes as the system takes them; empty for the current
// one), of any kind (files, folders, pipes, links to nothing), whose names equal `name` in
// letters, or but for letter case.
std::vector<MatchingEntry> entriesNamedLike(const QByteArray& folder, const QString& name);

// The same for `name`, or where no entry matches it, for `trimmed` (when not empty), in one
// listing of the folder.
std::vector<MatchingEntry> entriesNamedLike(const QByteArray& folder, const QString& name,
                                            const QString& trimmed);

// A part of a path as the data's platform opens it: all trailing dots and spaces off the last
// part (the file's own name), a single trailing dot off any other (a folder's); "rat.bmp. "
// opens "rat.bmp" and "mon.\rat.bmp" "mon\rat.bmp". Empty when nothing that names an entry
// is left.
QString platformName(const QString& part, bool last);

} // namespace dustmire
