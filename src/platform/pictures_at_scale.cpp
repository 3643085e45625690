// The built-in pictures for a widget at its screen's scale, painted on a worker when missing.
#include "platform/pictures_at_scale.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace dustmire {

namespace {

// The widgets waiting for a picture being painted, by scale and picture; GUI thread only.
using Waiting = std::map<std::pair<int, int>, std::vector<QPointer<QWidget>>>;
Waiting& waiting() {
    static Waiting instance;
    return instance;
}

} // namespace

bool isUnitScale(qreal ratio) {
    return std::lround(ratio * 100.0) == 100;
}

QImage builtInFor(QWidget& widget, assets::BuiltIn picture) {
    const qreal ratio = widget.devicePixelRatioF();
    if (isUnitScale(ratio))
        return assets::builtIn(picture);
    QImage ready = assets::readyBuiltInAt(picture, ratio);
    if (!ready.isNull())
        return ready;
    const std::pair key{int(std::lround(ratio * 100.0)), int(picture)};
    auto [entry, first] = waiting().try_emplace(key);
    entry->second.emplace_back(&widget);
    if (first) {
        QThreadPool::globalInstance()->start([key, ratio, picture] {
            assets::builtInAt(picture, ratio);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [key] {
                    const auto found = waiting().find(key);
                    if (found == waiting().end())
                        return;
                    const std::vector<QPointer<QWidget>> widgets = std::move(found->second);
                    waiting().erase(found);
                    for (const QPointer<QWidget>& asker : widgets)
                        if (asker)
                            asker->update();
                },
                Qt::QueuedConnection);
        });
    }
    return assets::builtIn(picture);
}

} // namespace dustmire
