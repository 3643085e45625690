// Writing sprite sheets as Windows bitmaps by hand, so every byte is ours to fix.
#pragma once

#include <QByteArray>
#include <QImage>

namespace dustmire::pack {

// A 24-bit uncompressed Windows bitmap of the picture.
QByteArray bitmap24(const QImage& picture);

// An 8-bit palette Windows bitmap: the 256 colours are chosen from the picture itself (pure
// black keeps entry 0 and is used for pure black pixels only, so the transparent colour stays
// exact and no figure pixel turns transparent).
QByteArray bitmap8(const QImage& picture);

// A PNG of the picture (RGB, no alpha), as Qt writes it.
QByteArray png(const QImage& picture);

} // namespace dustmire::pack
