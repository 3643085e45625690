// What the fight needs of the world outside: random numbers, sound and the message window.
#pragma once

#include "runtime/random.h"

#include <QString>

namespace dustmire {

class Sound {
public:
    virtual ~Sound() = default;
    // Starts playing the named WAV file and returns at once; a sound playing is replaced.
    virtual void play(const QString& fileName) = 0;
};

class Messages {
public:
    virtual ~Messages() = default;
    // Shows the message window modeless; it reads msgText and msgButton from the game state.
    virtual void showMessage() = 0;
};

} // namespace dustmire
