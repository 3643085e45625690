// The player's keys: moving the figure up and down, the shot, and the fight log.
#include "fight/fight.h"

#include "fight/damage.h"
#include "fight/number_text.h"
#include "runtime/game_rules.h"

#include <cmath>
#include <limits>

namespace dustmire {

namespace {

constexpr int16 moveStep = 2;
constexpr int shotInterval = 100;   // the player's firing animation
constexpr int knockInterval = 50;   // the opponent's knock-back
constexpr int longestLogKept = 150; // a longer log is cleared before the next line

// Moves by `delta`, stopping at the ends of the 16-bit range instead of overflowing.
int16 stepSaturated(int16 value, int delta) {
    const int moved = value + delta;
    if (moved < std::numeric_limits<int16>::min())
        return std::numeric_limits<int16>::min();
    if (moved > std::numeric_limits<int16>::max())
        return std::numeric_limits<int16>::max();
    return static_cast<int16>(moved);
}

} // namespace

const QString& Fight::shotSound() {
    static const QString name = QString::fromLatin1(shotSoundFileName);
    return name;
}

void Fight::pressKey(int16 keyCode) {
    if (keyCode == keyUp || keyCode == keyDown)
        move(keyCode);
    else if (keyCode == keySpace)
        shoot();
    redrawMy();
}

void Fight::move(int16 keyCode) {
    RestoreMyBack();
    m_state.myY = stepSaturated(m_state.myY, keyCode == keyUp ? -moveStep : moveStep);
    SaveMyBack();
}

void Fight::redrawMy() {
    DrawMy();
    LoadMyFrame();
}

void Fight::shoot() {
    FightState& s = m_state;
    // Both bounds are reckoned before the test, as the game does.
    const int16 below = add16(s.alienY, 40);
    const int16 above = sub16(s.alienY, 30);
    const bool hit = s.myY < below && s.myY > above && s.tmrMy == 0;

    s.tmrMy = shotInterval;
    if (!hit) {
        m_sound.play(shotSound());
        AppendLog(QStringLiteral("Вы промазали :("));
        return;
    }

    const int16 damage =
        rollDamage(m_random, {s.dmgMin, s.dmgMax, s.armorThreshold, s.armorResist});
    s.alienHealth =
        withValues({OpponentValue::Health}, [&] { return sub16(s.alienHealth, damage); });
    const int16 lost =
        withValues({OpponentValue::Health}, [&] { return sub16(s.alienMaxHealth, s.alienHealth); });
    s.alienWound = toInt16(static_cast<long long>(std::floor(lost / double(healthPerWound))));
    writeNumber(m_controls.lblHealthText, s.alienHealth);
    m_sound.play(shotSound());
    appendHitLine(damage);
    s.tmrPopadan = knockInterval;
    s.tmrAlien = 0;
    s.alienTurn = neg16(s.alienTurn);
}

void Fight::cutLogIfLong() {
    // resize keeps the memory, so the log does not allocate again once it has grown.
    if (m_controls.lblMessageText.size() > longestLogKept)
        m_controls.lblMessageText.resize(0);
}

void Fight::AppendLog(const QString& line) {
    cutLogIfLong();
    m_controls.lblMessageText.append(line);
    m_controls.lblMessageText.append(QLatin1String("\r\n"));
}

void Fight::appendHitLine(int16 damage) {
    // "Вы попали в чужого на " + Str(damage) + " жизней...", built in place.
    cutLogIfLong();
    QString& log = m_controls.lblMessageText;
    log.append(QStringView(u"Вы попали в чужого на "));
    appendSignedNumber(log, damage);
    log.append(QStringView(u" жизней..."));
    log.append(QLatin1String("\r\n"));
}

} // namespace dustmire
