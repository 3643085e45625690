// Writing and reading the built-in pictures' pixels as they are kept in the resources.
#include "assets/built_in_pixels.h"

#include <QtEndian>

#include <cstring>

namespace dustmire::assets {

namespace {

// The four marker bytes, followed by width, height and format, make up the 16-byte head.
constexpr char magic[4] = {'D', 'M', 'P', 'X'};
constexpr qsizetype headBytes = 16;

// Only these formats store exactly four bytes per pixel, which the width x 4 row length on both
// sides depends on.
bool isKeptFormat(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

// A null picture, or one in any other format, gives an empty byte array rather than a partial one.
QByteArray builtInPixelsOf(const QImage& picture) {
    if (picture.isNull() || !isKeptFormat(picture.format()))
        return {};
    // For the 640 x 284 arena this is 2560 bytes a row and 16 + 2560 x 284 = 727056 bytes in all.
    const qsizetype rowBytes = qsizetype(picture.width()) * 4;
    QByteArray out(headBytes + rowBytes * picture.height(), Qt::Uninitialized);
    uchar* at = reinterpret_cast<uchar*>(out.data());
    std::memcpy(at, magic, 4);
    qToLittleEndian(quint32(picture.width()), at + 4);
    qToLittleEndian(quint32(picture.height()), at + 8);
    qToLittleEndian(quint32(picture.format()), at + 12);
    at += headBytes;
    // Each row is read through constScanLine and each 32-bit word is stored little-endian,
    // whatever the machine's byte order.
    for (int y = 0; y < picture.height(); ++y, at += rowBytes)
        qToLittleEndian<quint32>(picture.constScanLine(y), picture.width(), at);
    return out;
}

// Rejects a null pointer, fewer bytes than the head, or a head that does not start with the
// marker.
QImage builtInFromPixels(const uchar* bytes, qsizetype size) {
    if (bytes == nullptr || size < headBytes || std::memcmp(bytes, magic, 4) != 0)
        return {};
    const quint32 width = qFromLittleEndian<quint32>(bytes + 4);
    const quint32 height = qFromLittleEndian<quint32>(bytes + 8);
    const auto format = QImage::Format(qFromLittleEndian<quint32>(bytes + 12));
    // At most 16384 a side, far more than any built-in picture, so that the sizes cannot wrap.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || !isKeptFormat(format))
        return {};
    const qsizetype rowBytes = qsizetype(width) * 4;
    // The length must match exactly, so both missing and extra bytes are rejected.
    if (size != headBytes + rowBytes * qsizetype(height))
        return {};
    QImage picture(int(width), int(height), format);
    // A failed allocation gives a null QImage, which is passed on as a null result.
    if (picture.isNull())
        return {};
    const uchar* row = bytes + headBytes;
    // Rows are written into the picture's own scan lines, so the result does not depend on the
    // input bytes staying alive.
    for (int y = 0; y < picture.height(); ++y, row += rowBytes)
        qFromLittleEndian<quint32>(row, width, picture.scanLine(y));
    return picture;
}

} // namespace dustmire::assets
