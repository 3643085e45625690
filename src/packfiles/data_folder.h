// Finding the bundled opponent pack when the game is started away from any catalogue.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace dustmire {

// True when the folder holds an entry named "Vop_main.ini", in any letter case, of any kind: a
// folder, a pipe or a link to nothing of that name is a catalogue that fails to open (53), not
// a missing one. The folder is given as the system takes it (empty for the current one), or as
// text.
bool holdsCatalogue(const QByteArray& folder);
bool holdsCatalogue(const QString& folder);

// The folders that may hold the bundled pack, most likely first, for a game whose executable
// lies in executableFolder: the source tree's data folder when the game runs from its build
// tree, then the folder the pack is installed to, then share/dustmire beside the executable's
// own folder (for a game moved elsewhere together with its pack).
QStringList bundledPackFolders(const QString& executableFolder);

// Makes the first of the folders that holds a catalogue the current folder. Returns it, or an
// empty string when none does (the current folder stays).
QString enterFirstPackFolder(const QStringList& folders);

// Called once at start: only when the current folder holds no entry of the catalogue's name
// does the game play the bundled pack instead. Returns the folder it changed to, or an empty string
// when it stayed.
QString enterBundledPackWhenNoCatalogue(const QString& executableFolder);

} // namespace dustmire
