// Windows and OS/2 bitmaps: a reader for the variants Qt's reader gets wrong (run-length encoded
// ones, whose skipped pixels Qt leaves unset, and palette bitmaps with the old 12-byte header,
// which Qt refuses when their palette is shorter than their depth), and a length check for the
// others, which Qt would load cut short with rows it never filled.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>

namespace dustmire {

// True when a file starting with these bytes (at least the first 64, where the file has them)
// is a bitmap for this reader rather than Qt's.
bool isOldBitmap(const QByteArray& head);

// Decodes such a bitmap into RGB32. Pixels the file skips (deltas, rows ended early) and
// palette indices past the palette's end are black. The size is checked against the picture
// budget before anything is allocated. Errors: 481 naming `path`.
QImage readOldBitmap(QIODevice& file, const QString& path);

// For any other bitmap (uncompressed or bit fields, which Qt's decoder reads): judges its header
// and gives the picture's size. Throws 481 naming `path` when the header is of no kind Qt's
// decoder reads, gives no size, passes the picture budget, or declares more rows than the file
// holds.
QSize checkBitmapHeader(const QByteArray& head, qint64 fileSize, const QString& path);

} // namespace dustmire
