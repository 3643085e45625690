// PNG pictures, decoded straight into a 32-bit surface, within the picture budget.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>

#include "pixels/decoded_rows.h"

namespace dustmire {

// True when a file starting with these bytes is a PNG.
bool isPng(const QByteArray& head);

// Filtered pixel data up to this size is inflated at once (fast, and held whole while the rows
// are made); past it, row by row.
constexpr quint64 pngWholeInflateMax = 24 * 1024 * 1024;

// Decodes the PNG that starts at the device's current position and takes at most `limit` bytes
// of it (-1: the rest of the device) into an RGB32 image, every transparent or part-transparent
// pixel laid over black in the same pass. The chunks are read in order from the device, once:
// the size is read from the header chunk and checked against the picture budget before anything
// is allocated; every chunk the picture does not need (text, profiles, ...) is skipped unread;
// the pixel data's chunks are checked against their CRCs. 16-bit, palette, grey, tRNS and
// interlaced pictures are all read. Errors: 481 naming `path`.
QImage readPng(QIODevice& file, const QString& path, qint64 limit = -1);
// The same, inflating at once only up to `wholeInflateMax` bytes (tests try both ways), and
// telling the rows as they are made to `rows` when it is given and the picture is not interlaced
// (DecodedRows::begin before the first row; settle once the pixel data is all read, inflated
// and its filters checked, if that happens before the rows are made; end before the pixels could
// be freed).
QImage readPng(QIODevice& file, const QString& path, qint64 limit, quint64 wholeInflateMax,
               DecodedRows* rows = nullptr);

} // namespace dustmire
