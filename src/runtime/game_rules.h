// The game's fixed rules and names, in one place: what the packs' files must hold, the keys the
// fight answers, the sounds it plays. The game, the pack checker, the tools and the tests take
// them from here.
#pragma once

#include "runtime/int16.h"

#include <QtGlobal>

namespace dustmire {

// The files of a pack the game opens by a fixed name.
inline constexpr char catalogueFileName[] = "Vop_main.ini";
inline constexpr char shotSoundFileName[] = "Pli4.wav";
inline constexpr char endSoundFileName[] = "end.wav";

// The catalogue holds at most this many records (name, data-file path); the list's row k is
// record k + 1.
inline constexpr int catalogueCapacity = 100;

// An opponent data file: six items (Width, Height, Speed, Frames, Health, Picture), each a label
// of this many characters (only its length matters) and the value.
inline constexpr int opponentItemCount = 6;
inline constexpr int opponentLabelLength = 10;

// Bounds of the text readers: no real name or path comes near this many bytes; a field, the rest
// of a line after a quoted field, or a run of blanks and blank lines longer than it is error 7.
inline constexpr qsizetype fieldMaxBytes = 64 * 1024;

// Bounds on a path a data file names, far above any real one; a longer path is error 53.
inline constexpr qsizetype maxPathLength = 4096; // characters
inline constexpr qsizetype maxPathParts = 256;   // folder names and the file name, '.' and '..' too

// The opponent's sheet has one wound row for each this many points of health lost: the row
// drawn is floor(lost / healthPerWound), so health H needs H / healthPerWound + 1 rows.
inline constexpr int healthPerWound = 12;

// The key codes the fight answers (the Windows virtual-key codes the key handler receives).
inline constexpr int16 keySpace = 32;
inline constexpr int16 keyLeft = 37;
inline constexpr int16 keyUp = 38;
inline constexpr int16 keyRight = 39;
inline constexpr int16 keyDown = 40;

} // namespace dustmire
