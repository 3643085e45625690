// Decoding the built-in pictures from the program's resources, once per run.
#include "assets/built_in.h"

#include <QImageReader>

#include <array>
#include <mutex>

namespace dustmire::assets {

namespace {

QImage decodeBuiltIn(BuiltIn picture) {
    QImageReader reader(QStringLiteral(":/dustmire/pictures/") + builtInFileName(picture), "png");
    // The format is known: without this, Qt loads every image plugin to ask whether it would
    // rather read "png" itself, which costs the start-up milliseconds and memory.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

struct DecodedPictures {
    std::mutex lock;
    std::array<QImage, builtInCount> pictures;
};

DecodedPictures& decoded() {
    static DecodedPictures instance;
    return instance;
}

} // namespace

QImage builtIn(BuiltIn picture) {
    // Decoded the first time a window asks, or by warmUpBuiltIns; the copies share the pixels.
    DecodedPictures& all = decoded();
    const std::lock_guard held(all.lock);
    QImage& kept = all.pictures[std::size_t(picture)];
    if (kept.isNull())
        kept = decodeBuiltIn(picture);
    return kept;
}

void warmUpBuiltIns() {
    for (int index = 0; index < builtInCount; ++index)
        builtIn(static_cast<BuiltIn>(index));
}

} // namespace dustmire::assets
