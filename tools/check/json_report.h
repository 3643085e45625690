// The checker's report as one JSON document, for pack repositories and their CI.
#pragma once

#include "check/pack_checker.h"

#include <QByteArray>

namespace dustmire {

// The pack, each opponent with its values and the files the game opens for it, the sounds and
// every finding; the layout is described in the README ("Checking a pack").
QByteArray packReportJson(const PackReport& report);

} // namespace dustmire
