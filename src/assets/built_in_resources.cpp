// The built-in pictures from the program's resources, copied out once per run.
#include "assets/built_in.h"
#include "assets/built_in_pixels.h"

#include <QResource>

#include <array>
#include <mutex>

namespace dustmire::assets {

namespace {

QImage copiedOut(BuiltIn picture) {
    // Stored uncompressed, the bytes are the program's own memory, which uncompressedData()
    // hands over without a copy.
    const QByteArray bytes =
        QResource(QStringLiteral(":/dustmire/pictures/") + builtInResourceName(picture))
            .uncompressedData();
    return builtInFromPixels(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

struct KeptPictures {
    std::mutex lock;
    std::array<QImage, builtInCount> pictures;
};

KeptPictures& keptPictures() {
    static KeptPictures instance;
    return instance;
}

} // namespace

QImage builtIn(BuiltIn picture) {
    // Copied out the first time a window asks, or by warmUpBuiltIns; the copies share the pixels.
    KeptPictures& all = keptPictures();
    const std::lock_guard held(all.lock);
    QImage& kept = all.pictures[std::size_t(picture)];
    if (kept.isNull())
        kept = copiedOut(picture);
    return kept;
}

void warmUpBuiltIns() {
    for (int index = 0; index < builtInCount; ++index)
        builtIn(static_cast<BuiltIn>(index));
}

} // namespace dustmire::assets
