// DOS code page 866 (Cyrillic) to UTF-16, for file names that DOS-era archivers wrote.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace dustmire {

// Decodes every byte through the code page; each of the 256 byte values maps to one character.
QString decodeCp866(QByteArrayView bytes);

} // namespace dustmire
