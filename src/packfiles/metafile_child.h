// Loading a metafile sheet through the metafile reader, a small program installed beside the
// game: the libraries that draw metafiles run there, so a file that crashes them, runs them out
// of memory or keeps them busy costs the reader, never the game. The reader is given the file's
// bytes, not its name, and can reach nothing else (packfiles/metafile_sandbox.h).
#pragma once

#include <QIODevice>
#include <QImage>
#include <QString>

namespace dustmire {

// The reader's name; it is looked for in the game's own folder.
inline constexpr char metafileReaderName[] = "dustmire-metafile";

// How long the reader may take and how much address space it may have.
inline constexpr int metafileReaderMilliseconds = 1500;
inline constexpr qint64 metafileReaderAddressSpace = qint64(1024) * 1024 * 1024;

// Reads the metafile in `file` whole (at most maxMetafileBytes: a larger one is refused saying
// so), checks its frame against the picture budget, and has the reader draw it: started in `/`
// with no environment and none of the game's descriptors, given the bytes on its standard
// input, its pixels and error stream read as they come (only the error stream's end kept),
// killed when it takes longer than metafileReaderMilliseconds. Errors: 481 naming `path`, with
// the reader's reason.
QImage loadMetafile(QIODevice& file, const QString& path);

// The same with the reader at `reader`.
QImage loadMetafileWith(const QString& reader, QIODevice& file, const QString& path);

} // namespace dustmire
