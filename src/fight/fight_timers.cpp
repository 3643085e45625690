// The fight's three timers: the opponent's walk, the player's firing animation, the knock-back.
#include "fight/fight.h"

#include "fight/fight_overflows.h"

#include <cmath>

namespace dustmire {

namespace {

const QString& deathText() {
    static const QString text = QStringLiteral(
        "Я не буду описывать Ваши мучения, по и так ясно, что они ужасны... ОЧЕНЬ ужасны.. Вам "
        "хоть раз отгрызали ногу? Так вот, сейчас это случилось.. Только отгрызли Вам не только "
        "ногу, а и руки, голову... Все остальное тоже... Отгрызли и съели.. Вот так!");
    return text;
}

constexpr int16 walkStep = 2;     // pixels to the left per tick, and again per bounce
constexpr int16 topLimit = 5;     // the opponent's top never goes above this
constexpr int16 bottomGap = 20;   // kept between the opponent's feet and the arena's bottom
constexpr int16 knockBack = 2;    // pixels to the right per knock-back tick
constexpr int16 knockTicks = 5;   // ticks of one knock-back
constexpr int myFrameColumns = 5; // columns of the player sheet
static_assert(knockBack * knockTicks == Fight::alienKnockBack);

} // namespace

void Fight::walkTick() {
    FightState& s = m_state;
    RestoreAlienBack();

    // Drift: one tick in five steps the drift factor, turning at exactly 2 and -2.
    const float u = m_random.next();
    if (std::floor(static_cast<double>(u) * 5.0) == 3.0) {
        s.alienDY = sub16(s.alienDY, s.alienTurn);
        if (s.alienDY == 2 || s.alienDY == -2)
            s.alienTurn = neg16(s.alienTurn);
    }

    s.alienX = sub16(s.alienX, walkStep);
    s.alienY = add16(s.alienY, mul16(4, s.alienDY));

    // Bounce off the bottom; the limit is reckoned in single precision from the arena's height.
    const float bottom =
        static_cast<float>(arenaHeight) - static_cast<float>(m_game.alienH) - bottomGap;
    if (static_cast<float>(s.alienY) > bottom) {
        s.alienX = sub16(s.alienX, walkStep);
        s.alienTurn = neg16(s.alienTurn);
        // Rounded to nearest, halves to even (the default rounding mode).
        s.alienY = withValues({OpponentValue::Height},
                              [&] { return toInt16(std::llrint(static_cast<double>(bottom))); });
    }
    if (s.alienY < topLimit) {
        s.alienY = topLimit;
        s.alienX = sub16(s.alienX, walkStep);
        s.alienTurn = neg16(s.alienTurn);
    }

    m_controls.lblHealthTop =
        withValues({OpponentValue::Height}, [&] { return add16(s.alienY, m_game.alienH); });
    m_controls.lblHealthLeft =
        withValues({OpponentValue::Width}, [&] { return add16(s.alienX, m_game.alienW); });

    SaveAlienBack();
    DrawAlien();

    s.alienFrame = add16(s.alienFrame, 1);
    if (s.alienFrame >= m_game.alienFrames)
        s.alienFrame = 0;
    LoadAlienFrame();

    if (s.alienX < add16(s.myX, 50)) {
        m_game.msgText = deathText();
        m_game.msgButton = QStringLiteral("End");
        m_messages.showMessage();
        s.tmrAlien = 0;
    }
}

int16 Fight::walkInterval() const {
    // The window's timer takes 0 (stopped) or 1 to 65 535 ms and refuses any other interval
    // with error 380. Speed is 16-bit, so it never passes 65 535: only a negative one is refused,
    // which would otherwise leave the opponent standing and the weapons locked, with no word.
    const QString refused = refusedSpeed(m_game.alienSpeed);
    if (!refused.isEmpty())
        throw RunTimeError(ErrorNumber::InvalidValue, {}, refused);
    return m_game.alienSpeed;
}

void Fight::knockBackTick() {
    FightState& s = m_state;
    RestoreAlienBack();
    s.alienX = add16(s.alienX, knockBack);
    s.alienY = sub16(s.alienY, mul16(2, s.alienDY));
    SaveAlienBack();
    DrawAlien();

    // The walk's frames run backwards while the opponent is knocked back.
    s.alienFrame = withValues({OpponentValue::Frames}, [&] { return sub16(s.alienFrame, 1); });
    if (s.alienFrame == -1)
        s.alienFrame =
            withValues({OpponentValue::Frames}, [&] { return sub16(m_game.alienFrames, 1); });
    LoadAlienFrame();

    s.hitTick = add16(s.hitTick, 1);
    if (s.hitTick == knockTicks) {
        s.tmrAlien = walkInterval();
        s.tmrPopadan = 0;
        s.hitTick = 0;
    }
}

void Fight::animateMyTick() {
    FightState& s = m_state;
    RestoreMyBack();
    SaveMyBack();
    DrawMy();
    s.myFrameCol = add16(s.myFrameCol, 1);
    if (s.myFrameCol >= myFrameColumns) {
        s.myFrameCol = 0;
        s.tmrMy = 0; // the animation is over
    }
    LoadMyFrame();
}

} // namespace dustmire
