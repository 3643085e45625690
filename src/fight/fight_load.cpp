// The fight window's load: reads the chosen opponent's file and sheet, then sets the fight up.
#include "fight/fight.h"

namespace dustmire {

void Fight::startReading(OpponentReading reading) {
    m_reading = std::move(reading);
}

void Fight::load() {
    // The reading started early (unless the choice has changed since), or one now; either
    // throws what the reading met, in the order it met it.
    OpponentReading reading = std::move(m_reading);
    ReadOpponent read =
        reading.isFor(m_game.opponentFile) ? reading.take() : readOpponent(m_game.opponentFile);
    setUp(read.data, read.sheet, std::move(read.runs));
}

} // namespace dustmire
