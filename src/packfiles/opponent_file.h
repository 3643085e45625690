// Reads one opponent data file: six items, each a 10-character label and a value.
#pragma once

#include "runtime/int16.h"

#include <QByteArray>
#include <QString>

namespace dustmire {

struct OpponentData {
    int16 width = 0;     // alienW
    int16 height = 0;    // alienH
    int16 speed = 0;     // alienSpeed, milliseconds
    int16 frames = 0;    // alienFrames
    int16 health = 0;    // alienMaxHealth
    QString picturePath; // alienPicPath, the label already dropped
};

// Reads the file the game names (found as resolveGameFile finds it) as a stream, no further
// than its sixth item. Errors, each naming the file and the item: 53 missing file or no
// ordinary file; 62 fewer than six items; 5 an item shorter than 10 characters; 13 an integer
// item of exactly 10 characters or not a number; 6 out of range; 7 an item past the reader's
// limit.
OpponentData readOpponentFile(const QString& path);

// The same from the file's bytes already in memory; `fileName` only names it in reports.
OpponentData parseOpponentFile(const QByteArray& bytes, const QString& fileName);

// Length of the label that opens every item; only its length matters.
constexpr int opponentLabelLength = 10;

// Converts the value part of an integer item: a decimal whole number, optionally signed, with
// blanks around it. Throws 13 when it is no such number, 6 when it is outside the 16-bit range.
int16 parseIntegerValue(const QString& text);

} // namespace dustmire
