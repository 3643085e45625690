// Small painting helpers shared by the built-in pictures: a seeded generator, value noise and
// the step that turns a painted figure into a sprite on the game's black transparent colour.
#pragma once

#include <QColor>
#include <QImage>

#include <cstdint>

namespace dustmire::assets {

// A tiny deterministic generator (xorshift32): the same seed always paints the same picture.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : m_state(seed ? seed : 0x9e3779b9u) {}
    std::uint32_t next();
    double unit();                         // uniform in [0, 1)
    double range(double low, double high); // uniform in [low, high)
    int below(int count);                  // 0 .. count - 1

private:
    std::uint32_t m_state;
};

// A hash of a lattice point, uniform in [0, 1).
double latticeValue(int x, int y, std::uint32_t seed);

// Smooth value noise in [0, 1) with cells of the given size in pixels.
double valueNoise(double x, double y, double cell, std::uint32_t seed);

// Several octaves of value noise, each half the cell of the last; result in [0, 1).
double fractalNoise(double x, double y, double cell, int octaves, std::uint32_t seed);

// A clear picture of `size` game pixels for a screen scale `ratio`: ceil(size x ratio) pixels,
// with that device pixel ratio, so that a painter on it works in game pixels.
QSize sizeAt(QSize size, qreal ratio);
QImage canvasAt(QSize size, qreal ratio, QImage::Format format);

// Linear blend of two colours, t in [0, 1].
QColor mix(const QColor& a, const QColor& b, double t);

// Scales the brightness of a colour by the factor, clamped to 0..255.
QColor shade(const QColor& c, double factor);

// Turns a figure painted on a transparent ARGB layer into a sprite for the game's masked
// drawing: pixels at least half covered become opaque in their own colour, and never pure black
// (pure black is the transparent colour); every other pixel becomes pure black. The sprite keeps
// the layer's device pixel ratio.
QImage spriteOnBlack(const QImage& layer);

} // namespace dustmire::assets
