// Decoding the built-in pictures from the program's resources.
#include "assets/built_in.h"

#include <QImageReader>

namespace dustmire::assets {

QImage builtIn(BuiltIn picture) {
    QImageReader reader(QStringLiteral(":/dustmire/pictures/") + builtInFileName(picture), "png");
    // The format is known: without this, Qt loads every image plugin to ask whether it would
    // rather read "png" itself, which costs the start-up milliseconds and memory.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace dustmire::assets
