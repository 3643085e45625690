// Which values of an opponent's data file make the fight's 16-bit arithmetic overflow.
#pragma once

#include "packfiles/opponent_file.h"

#include <QString>

#include <vector>

namespace dustmire {

struct FightOverflow {
    int item = 0;   // the data-file item to change, counted from 1 (1 Width ... 5 Health)
    QString values; // the values as the game's overflow report names them, e.g. "Width 32767"
    QString how;    // the sum or product of the fight that passes the 16-bit range
};

// Every value for which a sum or product the fight makes with Width, Height, Frames and Health
// passes -32768..32767 in an ordinary fight: from the start, at every walk or knock-back tick,
// with the pointer over the arena, or at a first hit of the strongest weapon. The game stops
// there with run-time error 6 naming the same values; the pack checker reports them.
std::vector<FightOverflow> fightOverflows(const OpponentData& data);

// A Speed the walk's timer refuses at the fight's start, named as the game's report of run-time
// error 380 (Invalid property value) names it: "Speed -5". The timer takes 0 (it then never
// fires) or 1 to 65 535 ms; a 16-bit Speed never passes 65 535, so only a negative one is
// refused. Empty for a Speed the timer takes.
QString refusedSpeed(int16 speed);

} // namespace dustmire
