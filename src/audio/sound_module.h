// The face of the sound module: the game loads libdustmire-sound.so when the fight needs sound
// and reaches it only through this interface, so that neither the decoders nor the audio
// libraries are in the process before then.
#pragma once

#include "audio/judged_bytes.h"

#include <cstdint>

namespace dustmire::audio {

// Raised whenever SoundModule changes; a module of another version is not used.
inline constexpr int soundModuleVersion = 3;
// The C symbol that creates the module: SoundModule* dustmire_sound_module(int version).
inline constexpr const char* soundModuleEntry = "dustmire_sound_module";

// One output stream to the sound server and one voice: a new sound stops the one playing.
// Every call comes from one thread (the game's user-interface thread). Its type information is
// exported, so that the game and the module agree on it (run-time type checks included).
class __attribute__((visibility("default"))) SoundModule {
public:
    virtual ~SoundModule() = default;
    // True when an output stream is open; without a device or a server the module is silent.
    virtual bool hasOutput() const = 0;
    // The decoder's reading of the judged bytes; it decodes no sample.
    virtual DecoderReading read(const JudgedWav& wav) = 0;
    // Decodes the judged bytes straight into the stream's format (once: the result is kept under
    // `path`, which is never opened, only a name) and plays them from their start in place of
    // the sound playing. Returns false when they cannot be decoded; the sound playing has
    // stopped either way. Without an output stream nothing is decoded and the call returns
    // true. A null path only stops the sound playing.
    virtual bool play(const char* path, const JudgedWav& wav) = 0;
    // Decodes as play would and keeps the result, without playing it, so that the first play
    // starts at once. Returns false when it cannot be decoded; without an output, does nothing.
    virtual bool decodeAhead(const char* path, const JudgedWav& wav) = 0;
    // True while the sound started last has samples left to hand to the server.
    virtual bool isPlaying() const = 0;
};

} // namespace dustmire::audio

// Creates the module; null when `version` is not the module's own.
extern "C" dustmire::audio::SoundModule* dustmire_sound_module(int version);
using DustmireSoundModuleEntry = dustmire::audio::SoundModule* (*)(int version);
