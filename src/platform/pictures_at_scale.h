// The built-in pictures for a widget at the scale of the screen it is on.
#pragma once

#include "assets/built_in.h"

#include <QImage>

class QWidget;

namespace dustmire {

// Whether a screen scale is 1 (to 1/100, as the pictures are kept).
bool isUnitScale(qreal ratio);

// The picture painted for the widget's screen scale when it is ready. Otherwise the 1x picture
// for now, while the scaled one is painted on a worker thread, after which the widget is
// repainted; the window appears at once and is sharp a moment later. Call on the GUI thread.
QImage builtInFor(QWidget& widget, assets::BuiltIn picture);

} // namespace dustmire
