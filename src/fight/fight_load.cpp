// The fight window's load: reads the chosen opponent's file and sheet, then sets the fight up.
#include "fight/fight.h"

#include "fight/opponent_file.h"
#include "pixels/pictures.h"

namespace dustmire {

void Fight::load() {
    const OpponentData opponent = readOpponentFile(m_game.opponentFile);
    const Surface sheet = loadPicture(opponent.picturePath);
    setUp(opponent, sheet);
}

} // namespace dustmire
