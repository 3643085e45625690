// Writes a PNG of one IHDR chunk claiming any size, an empty IDAT and IEND: a few dozen bytes
// whose header alone says what decoding them would cost.
#pragma once

#include <QByteArray>

namespace dustmire::testing {

inline QByteArray pngHeaderOnly(quint32 width, quint32 height, int bitDepth, int colourType) {
    auto crc32 = [](const QByteArray& bytes) {
        quint32 crc = 0xffffffffu;
        for (char c : bytes) {
            crc ^= quint8(c);
            for (int bit = 0; bit < 8; ++bit)
                crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
        }
        return ~crc;
    };
    auto big = [](quint32 value) {
        QByteArray out;
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((value >> shift) & 0xff);
        return out;
    };
    auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type) + data;
        return big(quint32(data.size())) + body + big(crc32(body));
    };
    QByteArray header = big(width) + big(height);
    header += char(bitDepth);
    header += char(colourType);
    header += QByteArray(3, '\0'); // deflate, adaptive filters, not interlaced
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", {});
}

} // namespace dustmire::testing
