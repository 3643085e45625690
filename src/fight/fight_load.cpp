// The fight window's load: reads the chosen opponent's file and sheet, then sets the fight up.
#include "fight/fight.h"

#include <future>

namespace dustmire {

void Fight::startReading(OpponentReading reading) {
    m_reading = std::move(reading);
}

void Fight::load() {
    // The reading started early (unless the choice has changed since), or one now; either
    // throws what the reading met, in the order it met it.
    OpponentReading reading = std::move(m_reading);
    if (!reading.isFor(m_game.opponentFile)) {
        ReadOpponent read = readOpponent(m_game.opponentFile);
        setUp(read.data, read.sheet, std::move(read.runs));
        return;
    }
    // A reading that can no longer fail is taken at once: the window may show while a large
    // sheet is still being unfiltered and its runs found, until the opponent's first frame.
    SettledOpponent settled = reading.takeSettled();
    setUp(settled.data, settled.sheetSize);
    m_sheetToCome = std::move(settled.whole);
    m_sheetHold = std::move(settled.hold);
}

void Fight::awaitSheet() {
    if (!m_sheetToCome.valid())
        return;
    m_sheetHold.letGo();
    ReadOpponent read = m_sheetToCome.get();
    m_picAlien = read.sheet;
    m_alienRuns = std::move(read.runs);
}

} // namespace dustmire
