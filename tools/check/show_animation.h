// A film of an opponent as the player sees it: the real fight engine runs with scripted ports,
// its timers kept on a clock of its own, and the arena is taken after every moment it changes.
#pragma once

#include "fight/fight.h"

#include <QImage>

#include <functional>
#include <random>
#include <vector>

namespace dustmire {

// The random numbers of a film: a fixed sequence, so that the same pack gives the same film, or
// 0 for ever (no drift up or down) once `steady` is set.
class FilmRandom final : public Random {
public:
    void randomize() override {}
    float next() override;
    bool steady = false;

private:
    std::minstd_rand m_engine{20261213};
};

// Frames closer than this are shown as one: browsers show shorter frames far too long.
constexpr int shortestFrameMs = 11;
// How long the last picture of the walk stays before the hits, and the end before the film loops.
constexpr int filmPauseMs = 1000;
// Time from one hit to the next: the player's firing animation (5 x 100 ms) is over by then.
constexpr int filmHitSpacingMs = 600;
// The most wound rows a film shows a hit for.
constexpr int filmMostHits = 40;
// The weapon the film fights with (its pose row in the player sheet).
constexpr int filmWeapon = 0;

struct FilmSummary {
    int walkTicks = 0;        // ticks of the walk, from the start to the player
    int walkEndMs = 0;        // when the walk's last tick is taken
    std::vector<int> hitMs;   // when each hit lands
    std::vector<int> hitRows; // the wound row each hit shows
    int endMs = 0;            // the film's length
    bool rowsCut = false;     // more wound rows than filmMostHits
};

// Receives each frame of the film with its start in milliseconds; frames come in time order.
using FrameSink = std::function<void(const QImage& arena, int startMs)>;

// Films the opponent: the walk from the start to the player at its own Speed, with the film's
// random drift, then, walking again without drift, one hit for each wound row after the first
// (a single hit when the sheet has one row). Throws RunTimeError when the fight would stop.
// The opponent's values must be valid (the checker's own checks) and Speed above 0.
FilmSummary filmOpponent(const OpponentData& data, const Surface& sheet, const FightPictures& arena,
                         const FrameSink& sink);

} // namespace dustmire
