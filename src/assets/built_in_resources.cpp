// Decoding the built-in pictures from the program's resources.
#include "assets/built_in.h"

#include <QImageReader>

namespace dustmire::assets {

QImage builtIn(BuiltIn picture) {
    QImageReader reader(QStringLiteral(":/dustmire/pictures/") + builtInFileName(picture), "png");
    return reader.read();
}

} // namespace dustmire::assets
