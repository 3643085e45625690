// PNG pictures, decoded with libpng straight into a 32-bit surface, within the picture budget.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>

namespace dustmire {

// True when a file starting with these bytes is a PNG.
bool isPng(const QByteArray& head);

// Decodes the PNG that starts at the device's current position and takes at most `limit` bytes
// of it (-1: the rest of the device) into an RGB32 image, every transparent or part-transparent
// pixel laid over black in the same pass. The size is read from the header chunk and checked
// against the picture budget before anything is allocated; libpng then reads the same bytes with
// its own limits, every ancillary chunk skipped unread (text, profiles, ...). 16-bit, palette,
// grey, tRNS and interlaced pictures are all read. Errors: 481 naming `path`.
QImage readPng(QIODevice& file, const QString& path, qint64 limit = -1);

} // namespace dustmire
