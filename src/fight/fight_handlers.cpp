// The fight window's handlers as the window calls them, and how an overflow in one is named.
#include "fight/fight.h"
#include "runtime/game_rules.h"

namespace dustmire {

// Each handler runs its body through inHandler, so an overflow or invalid value thrown inside it
// is renamed with the handler's label before being rethrown to the window.
void Fight::Form_Load() {
    inHandler("fight set-up", [&] { load(); });
}

void Fight::lblStart_Click() {
    inHandler("fight start", [&] { start(); });
}

void Fight::PicArena_MouseMove(float x, float y) {
    inHandler("aim cursor", [&] { aim(x, y); });
}

void Fight::tmrAlien_Timer() {
    inHandler("opponent's walk", [&] { walkTick(); });
}

void Fight::tmrMy_Timer() {
    inHandler("player's animation", [&] { animateMyTick(); });
}

void Fight::tmrPopadan_Timer() {
    inHandler("opponent's knock-back", [&] { knockBackTick(); });
}

void Fight::Form_KeyDown(int16 keyCode, int16 /*shift*/) {
    // The label depends on the key: space is reported as "shot", any other key as "key press",
    // though both run pressKey.
    inHandler(keyCode == keySpace ? "shot" : "key press", [&] { pressKey(keyCode); });
}

void Fight::imgGun_Click(int16 index) {
    inHandler("weapon choice", [&] { chooseWeapon(index); });
}

void Fight::nameValues(RunTimeError& error, std::initializer_list<OpponentValue> values) const {
    // Only a bare overflow is named here. An overflow that already carries a detail passes
    // untouched, so the innermost withValues step names the values, not an outer one.
    if (error.number() != ErrorNumber::Overflow || !error.detail().isEmpty())
        return;
    QStringList named;
    for (const OpponentValue value : values) {
        switch (value) {
        case OpponentValue::Width:
            named << QStringLiteral("Width %1").arg(m_game.alienW);
            break;
        case OpponentValue::Height:
            named << QStringLiteral("Height %1").arg(m_game.alienH);
            break;
        case OpponentValue::Frames:
            named << QStringLiteral("Frames %1").arg(m_game.alienFrames);
            break;
        case OpponentValue::Health:
            named << QStringLiteral("Health %1").arg(m_state.alienMaxHealth);
            break;
        }
    }
    // For example, values {Width, Height} with alienW 32767 and alienH 40 add the note "Width
    // 32767, Height 40".
    error.note(named.join(QStringLiteral(", ")));
}

void Fight::nameOverflow(RunTimeError& error, const char* what) const {
    // Only an overflow of the fight's own arithmetic, or a value a timer refuses: the readers'
    // errors name their file.
    const bool named =
        error.number() == ErrorNumber::Overflow || error.number() == ErrorNumber::InvalidValue;
    // An error that already names a file came from a reader and keeps its own text.
    if (!named || !error.place().file.isEmpty())
        return;
    QString detail = QString::fromUtf8(what);
    // With opponentFile "rat.txt" and detail "Width 32767", "opponent's walk" becomes "opponent's
    // walk; rat.txt: Width 32767". Without a file, the detail follows the label after "; ".
    if (!m_game.opponentFile.isEmpty()) {
        detail += QStringLiteral("; ") + m_game.opponentFile;
        if (!error.detail().isEmpty())
            detail += QStringLiteral(": ") + error.detail();
    } else if (!error.detail().isEmpty()) {
        detail += QStringLiteral("; ") + error.detail();
    }
    // The caught object is overwritten, keeping its number and place, so inHandler's bare rethrow
    // carries the new detail.
    error = RunTimeError(error.number(), error.place(), detail);
}

} // namespace dustmire
