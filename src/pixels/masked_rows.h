// The inner loops of the masked copy, one per instruction set, and the choice among them.
#pragma once

#include <QtGlobal>

namespace dustmire {

// A rectangle of the masked copy, already clipped to both images. Strides are in pixels. The
// source and destination rows must not share memory.
struct MaskedRows {
    quint32* d;
    qsizetype dStride;
    const quint32* s;
    qsizetype sStride;
    int w, h;
};

enum class MaskedLoop { Plain, Avx2, Avx512 };

// Whether this processor (and its system) runs the loop.
bool canRun(MaskedLoop loop);

// The fastest loop this processor runs; found once.
MaskedLoop fastestMaskedLoop();

// Source pixels whose red, green and blue are all 0 leave the destination as it is; every other
// pixel replaces it, with the alpha byte set to opaque. The loop must be one canRun accepts.
void drawMaskedRows(const MaskedRows& rows, MaskedLoop loop);

} // namespace dustmire
