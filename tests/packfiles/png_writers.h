// Writes PNG pieces for tests: chunks of any type, and a PNG of one IHDR chunk claiming any size,
// an empty IDAT and IEND, a few dozen bytes whose header alone says what decoding them would cost.
#pragma once

#include <QByteArray>

#include <array>

namespace dustmire::testing {

// The CRC-32 a PNG chunk and a gzip member end with, of `count` bytes (a byte at a time from a
// table, fast enough for a fuzz target that writes every chunk's CRC).
inline quint32 crc32Of(const char* bytes, qsizetype count) {
    static const auto table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = c & 1 ? (c >> 1) ^ 0xedb88320u : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    quint32 crc = 0xffffffffu;
    for (qsizetype i = 0; i < count; ++i)
        crc = table[(crc ^ quint8(bytes[i])) & 0xff] ^ (crc >> 8);
    return ~crc;
}

inline quint32 crc32Of(const QByteArray& bytes) {
    return crc32Of(bytes.constData(), bytes.size());
}

inline QByteArray bigEndian32(quint32 value) {
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xff);
    return out;
}

// A chunk: its length, type, data and CRC.
inline QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type) + data;
    return bigEndian32(quint32(data.size())) + body + bigEndian32(crc32Of(body));
}

inline QByteArray pngHeaderOnly(quint32 width, quint32 height, int bitDepth, int colourType) {
    QByteArray header = bigEndian32(width) + bigEndian32(height);
    header += char(bitDepth);
    header += char(colourType);
    header += QByteArray(3, '\0'); // deflate, adaptive filters, not interlaced
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
           pngChunk("IEND", {});
}

} // namespace dustmire::testing
