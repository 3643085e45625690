// The reference a PNG decoder is checked against: libpng itself reading a PNG from memory into
// an RGB32 image, every sample scaled to 8 bits as libpng scales them, transparency laid over
// black as the game lays it. Used by the PNG tests and the PNG fuzz target.
#pragma once

#include <QByteArray>
#include <QImage>

#include <png.h>

#include <cstring>
#include <optional>

namespace dustmire::testing {

namespace libpng_reference {

struct Reading {
    const QByteArray* bytes;
    qsizetype at;
};

inline void readBytes(png_structp png, png_bytep data, size_t length) {
    auto* r = static_cast<Reading*>(png_get_io_ptr(png));
    if (qsizetype(length) > r->bytes->size() - r->at)
        png_error(png, "cut short");
    std::memcpy(data, r->bytes->constData() + r->at, length);
    r->at += qsizetype(length);
}

inline void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
inline void onWarning(png_structp, png_const_charp) {}

// No C++ object with a destructor lives in this frame: libpng leaves it by longjmp.
inline bool decode(png_structp png, png_infop info, Reading& reading, QImage& image,
                   quint32 maxSide) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &reading, readBytes);
    png_set_user_limits(png, maxSide, maxSide);
    png_read_info(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int colour = png_get_color_type(png, info);
    if (depth == 16)
        png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return false;
    image = QImage(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, image.scanLine(int(y)), nullptr);
    return true;
}

} // namespace libpng_reference

// The picture as libpng reads it, laid over black; nothing when libpng refuses it.
inline std::optional<QImage> decodeWithLibpng(const QByteArray& bytes, quint32 maxSide = 4096) {
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, nullptr, libpng_reference::onError, libpng_reference::onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    libpng_reference::Reading reading{&bytes, 0};
    QImage image;
    const bool read = info && libpng_reference::decode(png, info, reading, image, maxSide);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!read)
        return std::nullopt;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qPremultiply(line[x]) | 0xff000000u;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace dustmire::testing
