// The pack named on the command line: a pack folder, or the catalogue file inside one.
#pragma once

#include <QByteArray>
#include <QString>

namespace dustmire {

// Makes the folder of the pack that `pack` names the current one, so that the game then runs
// as if started there: `pack` itself when it is a folder holding an entry named "Vop_main.ini"
// (in any letter case), or the folder of `pack` when `pack` is that entry (or a link to one).
// `pack` is the path as the system takes it, the command line's own bytes, which may be no
// UTF-8 (a folder named in code page 1251); it is only ever looked up as a path. Returns the
// folder entered, readable (see readableName). Throws RunTimeError 53 naming `pack` readably
// when it does not exist, holds no catalogue or cannot be entered.
QString enterPack(const QByteArray& pack);

} // namespace dustmire
