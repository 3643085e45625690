// The pack's two sounds, synthesised from fixed seeds.
#include "sounds.h"
#include "little_endian.h"

#include "assets/paint_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dustmire::pack {

namespace {

// Scales the sound so that its loudest sample reaches the given peak.
void normalise(std::vector<double>& samples, double peak) {
    double loudest = 0.0;
    for (double s : samples)
        loudest = std::max(loudest, std::abs(s));
    if (loudest > 0.0)
        for (double& s : samples)
            s *= peak / loudest;
}

} // namespace

QByteArray wavFile(const std::vector<double>& samples) {
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    QByteArray out;
    out.append("RIFF");
    put32(out, 36 + dataBytes);
    out.append("WAVE");
    out.append("fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, sampleRate);
    put32(out, sampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.append("data");
    put32(out, dataBytes);
    for (double s : samples)
        put16(out, int(std::lround(std::clamp(s, -1.0, 1.0) * 32767.0)));
    return out;
}

std::vector<double> gunshot() {
    const int length = sampleRate * 45 / 100;
    std::vector<double> samples(static_cast<std::size_t>(length));
    assets::Dice dice(1999u);
    double crackLow = 0.0;
    double rumbleLow = 0.0;
    double thumpPhase = 0.0;
    for (int i = 0; i < length; ++i) {
        const double t = double(i) / sampleRate;
        const double noise = dice.unit() * 2.0 - 1.0;
        // The crack: bright noise, closing quickly from a wide filter to a narrow one.
        const double openness = 0.15 + 0.8 * std::exp(-t / 0.012);
        crackLow += openness * (noise - crackLow);
        const double crack = crackLow * std::exp(-t / 0.035) * std::min(1.0, t / 0.0008);
        // The thump: a low sine falling in pitch.
        thumpPhase += 2.0 * M_PI * (45.0 + 90.0 * std::exp(-t / 0.03)) / sampleRate;
        const double thump = std::sin(thumpPhase) * std::exp(-t / 0.07) * std::min(1.0, t / 0.002);
        // The rumble: dark noise dying away.
        rumbleLow += 0.04 * (noise - rumbleLow);
        const double rumble = rumbleLow * std::exp(-t / 0.14);
        samples[std::size_t(i)] = 2.6 * crack + 0.6 * thump + 1.6 * rumble;
    }
    normalise(samples, 0.92);
    return samples;
}

std::vector<double> grimEnding() {
    const int length = sampleRate * 5 / 2;
    std::vector<double> samples(static_cast<std::size_t>(length));
    assets::Dice dice(666u);
    double rumbleLow = 0.0;
    double rumbleLower = 0.0;
    // A minor chord with a clashing second, each voice with a few bell-like partials.
    const double voices[] = {110.0, 130.81, 155.56, 116.54};
    const double partials[] = {1.0, 2.0, 2.76, 5.4};
    const double weights[] = {1.0, 0.45, 0.3, 0.12};
    double phases[4][4] = {};
    for (int i = 0; i < length; ++i) {
        const double t = double(i) / sampleRate;
        const double sink = std::pow(0.5, t / 2.5); // the whole chord sinks by an octave
        const double toll = std::exp(-t / 0.9) * std::min(1.0, t / 0.01);
        double chord = 0.0;
        for (int v = 0; v < 4; ++v)
            for (int p = 0; p < 4; ++p) {
                phases[v][p] += 2.0 * M_PI * voices[v] * partials[p] * sink / sampleRate;
                chord += weights[p] * std::sin(phases[v][p]) * std::exp(-t * (0.4 + p * 0.8));
            }
        const double noise = dice.unit() * 2.0 - 1.0;
        rumbleLow += 0.01 * (noise - rumbleLow);
        rumbleLower += 0.01 * (rumbleLow - rumbleLower);
        const double swell = std::sin(M_PI * std::min(1.0, t / 2.5));
        const double fadeOut = std::min(1.0, (2.5 - t) / 0.4);
        samples[std::size_t(i)] =
            (0.25 * chord * (0.35 + 0.65 * toll) + 6.0 * rumbleLower * swell) * fadeOut;
    }
    normalise(samples, 0.85);
    return samples;
}

} // namespace dustmire::pack
