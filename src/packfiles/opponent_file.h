// Reads one opponent data file: six items, each a 10-character label and a value.
#pragma once

#include "packfiles/finding.h"
#include "runtime/game_rules.h"
#include "runtime/int16.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

namespace dustmire {

struct OpponentData {
    int16 width = 0;     // alienW
    int16 height = 0;    // alienH
    int16 speed = 0;     // alienSpeed, milliseconds
    int16 frames = 0;    // alienFrames
    int16 health = 0;    // alienMaxHealth
    QString picturePath; // alienPicPath, the label already dropped
};

// What a scan of an opponent file gives: each item's value and line, and what was wrong, in the
// file's order. An item with a finding keeps its value 0 (or the empty path).
struct OpponentScan {
    OpponentData data;
    std::array<bool, opponentItemCount> read{}; // item k + 1 gave its value
    std::array<int, opponentItemCount> lines{}; // the line item k + 1 began on, 0 if not reached
    std::vector<Finding> findings;
};

// Scans the file the game names (found as resolveGameFile finds it) as a stream, no further than
// its sixth item. Findings, each naming the file and the item: 53 missing file or no ordinary
// file; 62 fewer than six items; 5 an item shorter than its label; 13 an integer item of just
// its label or not a number; 6 out of range; 7 an item past the reader's limit. The scan goes on
// after an item's value is refused; the file's end or the reader's limit ends it.
OpponentScan scanOpponentFile(const QString& path);

// The same from the file's bytes already in memory; `fileName` only names it in reports.
OpponentScan scanOpponentBytes(const QByteArray& bytes, const QString& fileName);

// The game's reading: the scan, its first finding thrown as the run-time error.
OpponentData readOpponentFile(const QString& path);
OpponentData parseOpponentFile(const QByteArray& bytes, const QString& fileName);

// Converts the value part of an integer item: a decimal whole number, optionally signed, with
// blanks around it. Throws 13 when it is no such number, 6 when it is outside the 16-bit range.
int16 parseIntegerValue(const QString& text);

} // namespace dustmire
