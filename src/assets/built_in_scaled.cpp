// The built-in pictures painted for a screen's scale, once per scale and run.
#include "assets/built_in.h"

#include <array>
#include <cmath>
#include <condition_variable>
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

struct Painting {
    QImage picture;
    bool underway = false; // a thread is painting it; others wait for that one
};

struct PaintedPictures {
    std::mutex lock;
    std::condition_variable done;
    std::map<int, std::array<Painting, builtInCount>> byScale;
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
    return all.byScale[scaleKey(ratio)][std::size_t(picture)].picture;
}

QImage builtInAt(BuiltIn picture, qreal ratio) {
    if (isOne(ratio))
        return builtIn(picture);
    PaintedPictures& all = painted();
    std::unique_lock held(all.lock);
    Painting& entry = all.byScale[scaleKey(ratio)][std::size_t(picture)];
    // A picture is painted once: a second thread asking meanwhile waits for the first.
    all.done.wait(held, [&entry] { return !entry.underway; });
    if (!entry.picture.isNull())
        return entry.picture;
    entry.underway = true;
    held.unlock();
    // Painted without the lock, so that the pictures ready stay at hand meanwhile.
    QImage fresh = paintBuiltIn(picture, scaleKey(ratio) / 100.0);
    held.lock();
    entry.picture = std::move(fresh);
    entry.underway = false;
    all.done.notify_all();
    return entry.picture;
}

void warmUpBuiltInsAt(qreal ratio) {
    for (int index = 0; index < builtInCount; ++index)
        builtInAt(static_cast<BuiltIn>(index), ratio);
}

} // namespace dustmire::assets
