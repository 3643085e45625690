// PNG pictures, decoded with libpng straight into a 32-bit surface.
#include "packfiles/png_files.h"

#include "pixels/picture_budget.h"
#include "runtime/run_time_error.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace dustmire {

namespace {

constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr int signatureSize = 8;
// The signature, the header chunk's length and type, then its fields.
constexpr int ihdrWidthAt = 16;
constexpr int ihdrHeightAt = 20;
constexpr int ihdrEnd = 33;

// Memory libpng may take for one chunk it keeps (PLTE and tRNS are at most 768 and 256 bytes)
// and how many ancillary chunks it may keep at all: a picture needs none of them.
constexpr png_alloc_size_t chunkBytesMax = 64 * 1024;
constexpr png_uint_32 chunkCountMax = 16;

// The chunks libpng knows but the game does not need: skipped unread, so that no text, profile
// or palette suggestion is inflated or kept. Unknown chunks are skipped too.
constexpr png_byte ignoredChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0"
                                     "pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int ignoredCount = int(sizeof ignoredChunks / 5);

quint32 big32(const QByteArray& b, int at) {
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 |
           quint32(quint8(b[at + 2])) << 8 | quint32(quint8(b[at + 3]));
}

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw RunTimeError(ErrorNumber::InvalidPicture, ErrorPlace{path}, why);
}

// What the libpng callbacks share. Plain data only: libpng leaves a failed read by longjmp,
// which runs no destructor between the failure and decodeRows.
struct Decoding {
    QIODevice* file;
    qint64 left; // bytes the picture may still take from the file
    png_uint_32 width;
    png_uint_32 height;
    uchar* pixels; // the surface's first row
    qsizetype bytesPerLine;
    char message[160];
};

void onError(png_structp png, png_const_charp message) {
    auto* d = static_cast<Decoding*>(png_get_error_ptr(png));
    std::strncpy(d->message, message, sizeof d->message - 1);
    d->message[sizeof d->message - 1] = '\0';
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep data, size_t length) {
    auto* d = static_cast<Decoding*>(png_get_io_ptr(png));
    if (qint64(length) > d->left)
        png_error(png, "the file is cut short");
    const qint64 got = d->file->read(reinterpret_cast<char*>(data), qint64(length));
    if (got != qint64(length))
        png_error(png, "the file is cut short");
    d->left -= got;
}

// Pixels with alpha, in the surface's byte order, laid over black: their colour scaled by their
// alpha (as Qt's premultiplication rounds it), the alpha byte then opaque.
void overBlack(uchar* line, png_uint_32 width) {
    auto* pixel = reinterpret_cast<QRgb*>(line);
    for (png_uint_32 x = 0; x < width; ++x)
        pixel[x] = qPremultiply(pixel[x]) | 0xff000000u;
}

// RGBA bytes in place become the surface's pixels, laid over black.
void rgbaOverBlack(uchar* line, png_uint_32 width) {
    auto* pixel = reinterpret_cast<QRgb*>(line);
    for (png_uint_32 x = 0; x < width; ++x) {
        const uchar* p = line + 4 * size_t(x);
        pixel[x] = qPremultiply(qRgba(p[0], p[1], p[2], p[3])) | 0xff000000u;
    }
}

// RGB bytes at line + width become the surface's opaque pixels from line on.
void rgbToSurface(uchar* line, png_uint_32 width) {
    const uchar* from = line + width;
    auto* pixel = reinterpret_cast<QRgb*>(line);
    for (png_uint_32 x = 0; x < width; ++x, from += 3)
        pixel[x] = 0xff000000u | quint32(from[0]) << 16 | quint32(from[1]) << 8 | from[2];
}

// Sets libpng up and reads the picture into d.pixels. No C++ object with a destructor lives in
// this frame, so that libpng's longjmp on an error skips nothing. False on an error, with
// d.message saying what it was.
bool decodeRows(png_structp png, png_infop info, Decoding& d) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &d, readBytes);
    png_set_user_limits(png, pictureMaxSide, pictureMaxSide);
    png_set_chunk_cache_max(png, chunkCountMax);
    png_set_chunk_malloc_max(png, chunkBytesMax);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ignoredChunks, ignoredCount);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != d.width || png_get_image_height(png, info) != d.height)
        png_error(png, "its header chunk changed while it was read");
    const int depth = png_get_bit_depth(png, info);
    const int colour = png_get_color_type(png, info);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth == 16)
        png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparentColour)
        png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour;
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        // Each pass adds pixels to rows of earlier passes: libpng makes the surface's pixels
        // itself, and a row is laid over black once the last pass has completed it.
        png_set_bgr(png); // the byte order of a 32-bit pixel in memory on this processor
        if (!alpha)
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != size_t(d.width) * 4)
            png_error(png, "its pixels do not become 32-bit pixels");
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < d.height; ++y) {
                uchar* line = d.pixels + qsizetype(y) * d.bytesPerLine;
                png_read_row(png, line, nullptr);
                if (alpha && pass == passes - 1)
                    overBlack(line, d.width);
            }
        return true;
    }
    // Rows in one pass: each is read as RGB or RGBA into its place in the surface and made the
    // surface's pixels there while it is at hand, faster than libpng's own per-pixel steps.
    png_read_update_info(png, info);
    const size_t channels = alpha ? 4 : 3;
    if (png_get_rowbytes(png, info) != size_t(d.width) * channels)
        png_error(png, "its pixels do not become RGB or RGBA pixels");
    for (png_uint_32 y = 0; y < d.height; ++y) {
        uchar* line = d.pixels + qsizetype(y) * d.bytesPerLine;
        if (alpha) {
            png_read_row(png, line, nullptr);
            rgbaOverBlack(line, d.width);
        } else {
            // At the row's end, so that widening each pixel to 32 bits never overtakes the
            // pixels not yet widened.
            png_read_row(png, line + d.width, nullptr);
            rgbToSurface(line, d.width);
        }
    }
    return true;
}

} // namespace

bool isPng(const QByteArray& head) {
    return head.startsWith(QByteArray::fromRawData(signature, signatureSize));
}

QImage readPng(QIODevice& file, const QString& path, qint64 limit) {
    const QByteArray head = file.peek(ihdrEnd);
    if (head.size() < ihdrEnd || !isPng(head))
        refuse(path, QStringLiteral("the PNG is cut short before its header"));
    if (head.mid(12, 4) != "IHDR" || big32(head, 8) != 13)
        refuse(path, QStringLiteral("the PNG does not begin with its header chunk"));
    const quint32 width = big32(head, ihdrWidthAt);
    const quint32 height = big32(head, ihdrHeightAt);
    if (width == 0 || height == 0)
        refuse(path, QStringLiteral("the PNG's header gives no size"));
    // Judged from the header before a byte is allocated; the surface is all the memory it takes.
    checkPictureBudget(
        path,
        QSize(int(std::min<quint32>(width, INT_MAX)), int(std::min<quint32>(height, INT_MAX))),
        QImage::Format_RGB32);
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        throw RunTimeError(ErrorNumber::OutOfMemory, ErrorPlace{path},
                           QStringLiteral("no memory for the picture's pixels"));
    Decoding d{};
    d.file = &file;
    d.left = limit < 0 ? std::numeric_limits<qint64>::max() : limit;
    d.width = width;
    d.height = height;
    d.pixels = image.bits();
    d.bytesPerLine = image.bytesPerLine();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw RunTimeError(ErrorNumber::OutOfMemory, ErrorPlace{path},
                           QStringLiteral("no memory for the PNG decoder"));
    }
    const bool read = decodeRows(png, info, d);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read)
        refuse(path, QStringLiteral("the PNG is damaged: %1").arg(QString::fromUtf8(d.message)));
    return image;
}

} // namespace dustmire
