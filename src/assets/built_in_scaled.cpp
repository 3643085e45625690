// The built-in pictures painted for a screen's scale, once per scale and run.
#include "assets/built_in.h"

#include <array>
#include <cmath>
#include <map>
#include <mutex>

namespace dustmire::assets {

namespace {

// Scales told apart to 1/100: 1.25 and 1.2500001 are the same screen.
int scaleKey(qreal ratio) {
    return int(std::lround(ratio * 100.0));
}

bool isOne(qreal ratio) {
    return scaleKey(ratio) == 100;
}

struct PaintedPictures {
    std::mutex lock;
    std::map<int, std::array<QImage, builtInCount>> byScale;
};

PaintedPictures& painted() {
    static PaintedPictures instance;
    return instance;
}

} // namespace

QImage readyBuiltInAt(BuiltIn picture, qreal ratio) {
    if (isOne(ratio))
        return builtIn(picture);
    PaintedPictures& all = painted();
    const std::lock_guard held(all.lock);
    return all.byScale[scaleKey(ratio)][std::size_t(picture)];
}

QImage builtInAt(BuiltIn picture, qreal ratio) {
    QImage ready = readyBuiltInAt(picture, ratio);
    if (!ready.isNull())
        return ready;
    // Painted without the lock, so that other pictures stay at hand meanwhile; two threads
    // asking at once paint the same picture and keep the first.
    const QImage fresh = paintBuiltIn(picture, scaleKey(ratio) / 100.0);
    PaintedPictures& all = painted();
    const std::lock_guard held(all.lock);
    QImage& kept = all.byScale[scaleKey(ratio)][std::size_t(picture)];
    if (kept.isNull())
        kept = fresh;
    return kept;
}

void warmUpBuiltInsAt(qreal ratio) {
    for (int index = 0; index < builtInCount; ++index)
        builtInAt(static_cast<BuiltIn>(index), ratio);
}

} // namespace dustmire::assets
