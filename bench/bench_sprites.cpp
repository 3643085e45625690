// Sprite drawing four ways on the same pixels: drawMasked, the runs the fight draws by, and
// SDL2's colour-key blit, plain and run-length encoded (SDL_RLEACCEL), on noisy and on
// figure-shaped sprites, whole on the arena and clipped by its edges.
#include "bench_summary.h"

#include "pixels/sprite_runs.h"
#include "pixels/surface.h"

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <QPoint>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace dustmire {
namespace {

struct SpriteSize {
    int width, height;
};

// The player's frame, a typical opponent's, the bundled mutant's and one as large as the arena.
constexpr SpriteSize sizes[] = {{50, 61}, {64, 80}, {120, 110}, {400, 285}};
enum class Shape { Figure, Noisy };
enum class Place { Whole, Clipped };
enum class Method { DrawMasked, Runs, SdlColourKey, SdlRle };
constexpr Shape shapes[] = {Shape::Figure, Shape::Noisy};
constexpr Place places[] = {Place::Whole, Place::Clipped};
constexpr Method methods[] = {Method::DrawMasked, Method::Runs, Method::SdlColourKey,
                              Method::SdlRle};

constexpr int arenaWidth = 641, arenaHeight = 285; // the fight's arena

const char* nameOf(Shape shape) {
    return shape == Shape::Figure ? "figure" : "noisy";
}
const char* nameOf(Place place) {
    return place == Place::Whole ? "whole" : "clipped";
}
const char* nameOf(Method method) {
    switch (method) {
    case Method::DrawMasked:
        return "drawMasked";
    case Method::Runs:
        return "runs";
    case Method::SdlColourKey:
        return "SDL_key";
    case Method::SdlRle:
        return "SDL_RLE";
    }
    return "";
}

std::string caseName(Shape shape, SpriteSize size, Place place) {
    return std::string(nameOf(shape)) + "/" + std::to_string(size.width) + "x" +
           std::to_string(size.height) + "/" + nameOf(place);
}

std::string benchName(Method method, Shape shape, SpriteSize size, Place place) {
    return std::string("Sprites/") + nameOf(method) + "/" + caseName(shape, size, place);
}

quint32 noise(quint32& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void poke(Surface& surface, int x, int y, quint32 value) {
    reinterpret_cast<quint32*>(surface.image().scanLine(y))[x] = value;
}

Surface arena() {
    Surface surface(arenaWidth, arenaHeight);
    quint32 state = 7;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            poke(surface, x, y, 0xff604020u + (noise(state) & 0x0f0f0f));
    return surface;
}

// Inside a figure: a head, a body and two legs, as a creature on a sheet stands, on black.
bool insideFigure(double u, double v) { // u, v in [0, 1)
    const auto ellipse = [&](double cx, double cy, double rx, double ry) {
        const double a = (u - cx) / rx, b = (v - cy) / ry;
        return a * a + b * b <= 1.0;
    };
    const bool head = ellipse(0.5, 0.14, 0.16, 0.12);
    const bool body = ellipse(0.5, 0.46, 0.38, 0.24);
    const bool legs = v >= 0.62 && v < 0.97 && ((u >= 0.24 && u < 0.40) || (u >= 0.60 && u < 0.76));
    return head || body || legs;
}

// Figure-shaped: one solid shape of shaded colours; noisy: every pixel opaque or black at random.
Surface sprite(Shape shape, SpriteSize size) {
    Surface surface(size.width, size.height);
    quint32 state = 11;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const quint32 colour = 0xff204010u + (noise(state) & 0x3f3f3f);
            const bool opaque = shape == Shape::Figure
                                    ? insideFigure((x + 0.5) / size.width, (y + 0.5) / size.height)
                                    : (noise(state) & 1) != 0;
            poke(surface, x, y, opaque ? colour : 0xff000000u);
        }
    }
    return surface;
}

// Where the sprite lands: whole on the arena off any vector boundary, or over its right and
// bottom edges, as an opponent walking in from the right is clipped.
QPoint placeOf(Place place, SpriteSize size) {
    if (place == Place::Whole)
        return {std::min(37, arenaWidth - size.width), (arenaHeight - size.height) / 2};
    return {arenaWidth - size.width / 2, arenaHeight - size.height * 2 / 3};
}

// Everything one case needs, for any of the four methods.
struct Setup {
    Surface dst = arena();
    Surface frame;
    SheetRuns runs;
    QPoint at;
    SDL_Surface* sdlDst = nullptr;
    SDL_Surface* sdlSrc = nullptr;

    Setup(Method method, Shape shape, SpriteSize size, Place place)
        : frame(sprite(shape, size)), runs(frame, size.width, size.height),
          at(placeOf(place, size)) {
        if (method != Method::SdlColourKey && method != Method::SdlRle)
            return;
        // SDL's ARGB8888 is RGB32's layout; the colour key compares red, green and blue only,
        // and with blending off the source pixel is copied as it is.
        QImage& image = dst.image();
        sdlDst =
            SDL_CreateRGBSurfaceWithFormatFrom(image.bits(), image.width(), image.height(), 32,
                                               int(image.bytesPerLine()), SDL_PIXELFORMAT_ARGB8888);
        sdlSrc = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32,
                                                SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < size.height; ++y)
            std::memcpy(static_cast<char*>(sdlSrc->pixels) + y * sdlSrc->pitch,
                        frame.image().constScanLine(y), size_t(size.width) * 4);
        SDL_SetSurfaceBlendMode(sdlSrc, SDL_BLENDMODE_NONE);
        SDL_SetColorKey(sdlSrc, SDL_TRUE, 0);
        SDL_SetSurfaceRLE(sdlSrc, method == Method::SdlRle ? 1 : 0);
        SDL_Rect first{-size.width, -size.height, size.width, size.height};
        SDL_BlitSurface(sdlSrc, nullptr, sdlDst, &first); // the encoding happens at a first blit
    }
    ~Setup() {
        SDL_FreeSurface(sdlSrc);
        SDL_FreeSurface(sdlDst);
    }
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    void draw(Method method) {
        const int w = frame.width(), h = frame.height();
        switch (method) {
        case Method::DrawMasked:
            drawMasked(dst, at.x(), at.y(), w, h, frame, 0, 0);
            return;
        case Method::Runs: // as the fight draws a frame: by its runs when the cell has them
            if (const CellRuns* cell = runs.cell(0, 0))
                drawRuns(dst, at.x(), at.y(), *cell, frame, 0, 0);
            else
                drawMasked(dst, at.x(), at.y(), w, h, frame, 0, 0);
            return;
        case Method::SdlColourKey:
        case Method::SdlRle: {
            SDL_Rect rect{at.x(), at.y(), w, h}; // the blit clips it in place
            SDL_BlitSurface(sdlSrc, nullptr, sdlDst, &rect);
            return;
        }
        }
    }
};

// Whether the method leaves the arena exactly as drawMasked does.
bool drawsLikeDrawMasked(Method method, Shape shape, SpriteSize size, Place place) {
    Setup reference(Method::DrawMasked, shape, size, place);
    Setup other(method, shape, size, place);
    reference.draw(Method::DrawMasked);
    other.draw(method);
    return reference.dst.image() == other.dst.image();
}

void timeDraw(benchmark::State& state, Method method, Shape shape, SpriteSize size, Place place) {
    if (!drawsLikeDrawMasked(method, shape, size, place)) {
        state.SkipWithError("its pixels differ from drawMasked's");
        return;
    }
    Setup setup(method, shape, size, place);
    for (auto _ : state) {
        setup.draw(method);
        benchmark::ClobberMemory();
    }
}

void printSummary() {
    std::printf("\nSprite drawing, median CPU ns per draw (goal: runs faster than SDL_RLE on "
                "figures, no slower than drawMasked on noise)\n");
    std::printf("%-24s %10s %10s %10s %10s %8s %8s  %s\n", "case", "drawMasked", "runs", "SDL_key",
                "SDL_RLE", "runs/RLE", "/masked", "goal");
    for (const Shape shape : shapes) {
        for (const SpriteSize size : sizes) {
            for (const Place place : places) {
                double ns[4];
                bool ran = true;
                for (const Method method : methods) {
                    ns[int(method)] =
                        bench::medianNanoseconds(benchName(method, shape, size, place));
                    ran = ran && ns[int(method)] == ns[int(method)];
                }
                if (!ran)
                    continue; // filtered out or pixels differ
                const double toRle = ns[1] / ns[3], toMasked = ns[1] / ns[0];
                // Noise runs the same code as drawMasked; 5 % covers the machine's jitter.
                const bool met = shape == Shape::Figure ? toRle < 1.0 : toMasked <= 1.05;
                std::printf("%-24s %10.1f %10.1f %10.1f %10.1f %8.2f %8.2f  %s\n",
                            caseName(shape, size, place).c_str(), ns[0], ns[1], ns[2], ns[3], toRle,
                            toMasked, met ? "met" : "missed");
            }
        }
    }
}

const bool registered = [] {
    for (const Shape shape : shapes)
        for (const SpriteSize size : sizes)
            for (const Place place : places)
                for (const Method method : methods)
                    benchmark::RegisterBenchmark(benchName(method, shape, size, place).c_str(),
                                                 timeDraw, method, shape, size, place);
    return bench::addSummary(printSummary);
}();

} // namespace
} // namespace dustmire
