// The fight's variables, its timer intervals, and what the fight window shows of them.
#pragma once

#include "runtime/int16.h"

#include <QString>

#include <array>

namespace dustmire {

// The eighteen window-level variables of the fight, all 16-bit, with the three timer intervals.
struct FightState {
    int16 alienX = 0;
    int16 alienY = 0;
    int16 myX = 0;
    int16 myY = 0;
    int16 alienFrame = 0;
    int16 myFrameCol = 0;
    int16 alienWound = 0;
    int16 alienHealth = 0;
    int16 alienMaxHealth = 0;
    int16 armorResist = 0;
    int16 armorThreshold = 0;
    int16 dmgMin = 0;
    int16 dmgMax = 0;
    int16 alienDY = 0;
    int16 alienTurn = 0;
    int16 weaponChosen = 0;
    int16 myFrameRow = 0;
    int16 hitTick = 0;

    // Timer intervals in milliseconds; 0 means the timer is stopped.
    int tmrAlien = 0;
    int tmrMy = 0;
    int tmrPopadan = 0;
};

// What the fight window mirrors into its controls after each handler.
struct FightControls {
    QString lblHealthText;
    int lblHealthLeft = 0;
    int lblHealthTop = 0;
    bool lblHealthVisible = false;
    QString lblMessageText;         // the fight log
    QString txtInfoGunText;         // the chosen weapon's description
    std::array<int, 6> gunBorder{}; // border style of each weapon picture: 0 none, 1 single
    int arenaPointer = 0;           // 0 the default arrow, 2 the cross-hair
};

} // namespace dustmire
