// The form the built-in pictures take among the program's resources: their pixels as the game
// uses them, so that a window's first picture costs a copy, not a decoding. A 16-byte head
// ("DMPX", then the width, the height and the QImage format, each a little-endian 32-bit number)
// and the rows, each pixel a little-endian 32-bit word, with nothing between rows.
#pragma once

#include <QByteArray>
#include <QImage>

namespace dustmire::assets {

// The picture in that form; empty for a picture whose pixels are not 32-bit words.
QByteArray builtInPixelsOf(const QImage& picture);

// The picture the bytes hold, in memory of its own; a null picture for bytes that are not a
// whole picture in that form.
QImage builtInFromPixels(const uchar* bytes, qsizetype size);

} // namespace dustmire::assets
