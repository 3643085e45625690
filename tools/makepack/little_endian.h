// Appending little-endian numbers to the bytes of the files the pack generator writes by hand.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace dustmire::pack {

inline void put16(QByteArray& out, int value) {
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

inline void put32(QByteArray& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

} // namespace dustmire::pack
