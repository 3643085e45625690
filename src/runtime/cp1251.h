// Windows code page 1251 (Cyrillic) to UTF-16.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace dustmire {

// Decodes every byte through the code page; each of the 256 byte values maps to one character
// (the one undefined byte, 0x98, becomes U+FFFD).
QString decodeCp1251(QByteArrayView bytes);
QChar decodeCp1251(unsigned char byte);

// Encodes text back to code page 1251; characters outside it become '?'. For tools and tests
// that write the game's files.
QByteArray encodeCp1251(const QString& text);

} // namespace dustmire
