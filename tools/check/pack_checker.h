// Checks an opponent pack as the game reads it, and lists every problem found.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace dustmire {

struct PackProblem {
    QString file;  // the file as the pack names it
    int line = 0;  // line in that file, 0 when not known
    QString where; // "record 3", "item 2", ... or empty
    QString what;  // what is wrong
    QString fix;   // how to put it right
};

// Reads the pack in `folder` (its Vop_main.ini, every data file, sprite sheet and both sounds)
// with the game's own readers and returns every problem, in the order met.
// The folder may be given as the system takes it (the command line's own bytes), as its name
// may be no UTF-8 (a folder named in code page 1251).
std::vector<PackProblem> checkPack(const QString& folder);
std::vector<PackProblem> checkPack(const QByteArray& folder);

// One line for the report: "FILE:LINE: WHERE: WHAT. FIX".
QString formatProblem(const PackProblem& problem);

} // namespace dustmire
