// Loading a picture file (the opponent's sprite sheet) into a surface.
#pragma once

#include "pixels/surface.h"

#include <QString>

namespace dustmire {

// Loads the picture a data file names (found as resolveGameFile finds it) into an RGB32 surface
// of the picture's own size. Pixels the format marks transparent become black, the game's
// transparent colour. An empty path gives a blank (null) surface. Errors: 53 when the file is
// missing; 481 when it is not a picture, or when it would pass the picture budget
// (pixels/picture_budget.h); such files are refused from their header, before decoding.
// May run on any thread, once limitPictureMemory has run on the main thread.
Surface loadPicture(const QString& path);

// Sets Qt's own guard against huge pictures, behind loadPicture's size check (it applies to the
// picture in the decoder's format, which may take fewer bytes than the surface will).
void limitPictureMemory();

} // namespace dustmire
