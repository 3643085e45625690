// The pack's two sounds, synthesised, and the WAV file that carries them.
#pragma once

#include <QByteArray>

#include <vector>

namespace dustmire::pack {

constexpr int sampleRate = 22050;

// A mono 16-bit PCM WAV file of samples in [-1, 1] (clipped beyond).
QByteArray wavFile(const std::vector<double>& samples);

// A short, sharp gunshot: a crack of noise, a low thump and a fading rumble.
std::vector<double> gunshot();

// A grim ending: a low tolling chord sinking in pitch over a dark rumble, about two and a
// half seconds long.
std::vector<double> grimEnding();

} // namespace dustmire::pack
