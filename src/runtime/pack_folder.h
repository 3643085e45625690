// The pack named on the command line: a pack folder, or the catalogue file inside one.
#pragma once

#include <QString>

namespace dustmire {

// The folder of the pack that `pack` names: the folder itself when it holds an entry named
// "Vop_main.ini" (in any letter case), or the folder of `pack` when `pack` is that entry.
// `pack` is only ever looked up as a path. Throws RunTimeError 53 naming `pack` as given when
// it does not exist or holds no catalogue.
QString packFolder(const QString& pack);

// Makes the pack's folder the current one, so that the game then runs as if started there.
// Returns that folder. Throws RunTimeError 53 naming `pack` when it cannot.
QString enterPack(const QString& pack);

} // namespace dustmire
