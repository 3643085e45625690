// Loading a picture file (the opponent's sprite sheet) into a surface.
#pragma once

#include "pixels/decoded_rows.h"
#include "pixels/surface.h"

#include <QString>

namespace dustmire {

// Loads the picture a data file names (found as resolveGameFile finds it) into an RGB32 surface
// of the picture's own size, every pixel opaque. Pixels the format marks transparent become
// black, the game's transparent colour. The kind is told by the file's first bytes from a fixed
// list (picture_kinds.h), and the file goes to the one decoder of that kind, which reads the
// opened file. An empty path gives a blank (null) surface. Errors: 53 when the file is missing;
// 481 when it is of no kind on the list, damaged, or would pass the picture budget
// (pixels/picture_budget.h), such files refused from their header before decoding; 7 when the
// memory for its pixels cannot be had. May run on any thread, once limitPictureMemory has run
// on the main thread.
// With `rows`, a decoder that makes the rows from the top in order (a PNG that is not
// interlaced) tells them there as they are made, for a reader on another thread; any other
// tells none. Such a decoder may also settle `rows` before it makes them: from then on
// loadPicture cannot fail. The caller ends `rows` once loadPicture has returned.
Surface loadPicture(const QString& path, DecodedRows* rows = nullptr);

// Sets Qt's own guard against huge pictures, behind loadPicture's size check (it applies to the
// picture in the decoder's format, which may take fewer bytes than the surface will). Call it
// once at the start of a program, before any thread that loads pictures starts.
void limitPictureMemory();

} // namespace dustmire
