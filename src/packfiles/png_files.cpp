// PNG pictures, decoded straight into a 32-bit surface.
#include "packfiles/png_files.h"

#include "packfiles/png_chunks.h"
#include "packfiles/png_rows.h"
#include "pixels/fresh_pages.h"
#include "pixels/picture_budget.h"
#include "runtime/run_time_error.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>

namespace dustmire {

namespace {

constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr int signatureSize = 8;

// Compressed data past what the pixels could need is never read: deflate's stored blocks grow
// their data by 5 bytes in 65535, and no writer pads more than this.
quint64 compressedBytesMax(quint64 dataBytes) {
    return dataBytes + dataBytes / 8 + 64 * 1024;
}

// The two bytes of the zlib stream's header, checked as PNG readers check them: deflate, a
// window of at most 32 KB, no preset dictionary.
void checkStreamHeader(const PngChunks& chunks, const uchar* header) {
    const int method = header[0] & 0x0f, window = header[0] >> 4;
    if (method != 8 || window > 7 || (header[0] << 8 | header[1]) % 31 != 0 ||
        (header[1] & 0x20) != 0)
        chunks.refuse(QStringLiteral("the PNG is damaged: its pixel data is not a deflate "
                                     "stream"));
}

// Reads up to `max` bytes of the compressed pixel data into `to`; 0 at its end.
using ReadCompressed = std::function<qint64(uchar* to, qint64 max)>;

// Row by row with zlib from the deflate data after the stream's header, as much of it read as
// the rows need: the way PNG readers read, which stops at the last row whatever comes after it.
void inflateRowsFrom(const PngChunks& chunks, PngRows& rows, const ReadCompressed& read) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        throw std::bad_alloc();
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, inflateEnd);
    std::vector<uchar> input(64 * 1024);
    std::vector<uchar> row;
    bool inputEnded = false;
    while (rows.nextRowBytes() > 0) {
        row.resize(std::max(row.size(), size_t(rows.nextRowBytes() + PngRows::rowSlack)));
        z.next_out = row.data();
        z.avail_out = uInt(rows.nextRowBytes());
        while (z.avail_out > 0) {
            if (z.avail_in == 0 && !inputEnded) {
                const qint64 got = read(input.data(), qint64(input.size()));
                inputEnded = got == 0;
                z.next_in = input.data();
                z.avail_in = uInt(got);
            }
            const int status = inflate(&z, Z_NO_FLUSH);
            if (status == Z_STREAM_END && z.avail_out > 0)
                chunks.refuse(QStringLiteral("the PNG is damaged: its pixel data ends before its "
                                             "last row"));
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                chunks.refuse(QStringLiteral("the PNG is damaged: its pixel data is broken"));
            if (status == Z_BUF_ERROR && inputEnded)
                chunks.refuse(QStringLiteral("the PNG is damaged: its pixel data is cut short"));
        }
        rows.takeRows(row.data(), rows.nextRowBytes());
    }
    // As PNG readers read it, the stream must end within the data; what it holds after the last
    // row is inflated and left, up to a bound, so that a stream of endless zeros costs nothing.
    const quint64 extraMax = rows.dataBytes() / 8 + 64 * 1024;
    quint64 extra = 0;
    uchar sink[4096];
    for (;;) {
        if (z.avail_in == 0 && !inputEnded) {
            const qint64 got = read(input.data(), qint64(input.size()));
            inputEnded = got == 0;
            z.next_in = input.data();
            z.avail_in = uInt(got);
        }
        z.next_out = sink;
        z.avail_out = sizeof sink;
        const int status = inflate(&z, Z_NO_FLUSH);
        extra += sizeof sink - z.avail_out;
        if (status == Z_STREAM_END)
            return;
        if (status != Z_OK && status != Z_BUF_ERROR)
            chunks.refuse(QStringLiteral("the PNG is damaged: its pixel data is broken"));
        if (status == Z_BUF_ERROR && inputEnded)
            chunks.refuse(QStringLiteral("the PNG is damaged: its pixel data is cut short"));
        if (extra > extraMax)
            chunks.refuse(QStringLiteral("the PNG is damaged: its pixel data holds far more than "
                                         "its rows"));
    }
}

// Where the filtered data can lie at the end of the surface's own memory, so that it takes none
// of its own: every row of it (with room to read past it) is at most a surface row less 8 bytes
// long, so that the surface's rows, written from the top as the data's rows are taken, always
// end at least 8 bytes before the first data row not taken yet. Null when it cannot.
uchar* dataInSurface(QImage& image, const PngHeader& header, quint64 dataBytes) {
    const quint64 rowBytes = header.rowBytes(header.width) + 1;
    if (header.interlaced || rowBytes + 8 > quint64(image.bytesPerLine()))
        return nullptr;
    return image.bits() + (quint64(image.sizeInBytes()) - dataBytes - PngRows::rowSlack);
}

// Every row inflated at once by libdeflate from the whole compressed data, which is then read
// first: the fast way, for pictures whose data is small enough to hold twice.
void inflateWhole(PngChunks& chunks, PngRows& rows, uchar* dataInSurface) {
    const quint64 dataBytes = rows.dataBytes();
    const quint64 readMax = compressedBytesMax(dataBytes);
    QByteArray compressed;
    const qint64 piece = 256 * 1024;
    while (quint64(compressed.size()) < readMax) {
        const qsizetype at = compressed.size();
        const qint64 want = qint64(std::min<quint64>(piece, readMax - quint64(at)));
        compressed.resize(at + want);
        const qint64 got =
            chunks.readImageData(reinterpret_cast<uchar*>(compressed.data()) + at, want);
        compressed.resize(at + got);
        if (got < want)
            break;
    }
    if (compressed.size() < 2)
        chunks.refuse(QStringLiteral("the PNG is damaged: its pixel data is cut short"));
    const auto* in = reinterpret_cast<const uchar*>(compressed.constData());
    checkStreamHeader(chunks, in);
    std::unique_ptr<uchar[]> ownData(dataInSurface ? nullptr
                                                   : new uchar[dataBytes + PngRows::rowSlack]);
    uchar* const data = dataInSurface ? dataInSurface : ownData.get();
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater)
        throw std::bad_alloc();
    size_t made = 0;
    // The stream's checksum is not looked at, as PNG readers do not: the chunks' CRCs guard it.
    const libdeflate_result result = libdeflate_deflate_decompress(
        inflater.get(), in + 2, size_t(compressed.size() - 2), data, dataBytes, &made);
    if (result != LIBDEFLATE_SUCCESS || made != dataBytes) {
        // libdeflate reads the stream to its end; a stream with more data than the rows, or
        // broken or cut after them, is read row by row instead, as PNG readers read it: up to
        // the last row, or to the damage before it.
        qsizetype at = 2;
        inflateRowsFrom(chunks, rows, [&compressed, &at](uchar* to, qint64 max) {
            const qint64 count = std::min<qint64>(max, compressed.size() - at);
            std::memcpy(to, compressed.constData() + at, size_t(count));
            at += count;
            return count;
        });
        return;
    }
    compressed = QByteArray();
    // Every byte is read and inflated: only the rows' filters are left to check, and then nothing
    // can fail any more.
    rows.settle(data);
    const uchar* const end = data + dataBytes;
    for (const uchar* row = data; rows.nextRowBytes() > 0;)
        row += rows.takeRows(row, end - row);
}

// Row by row with zlib, the compressed data read from the chunks as it is needed: for pictures
// whose filtered data alone would take much memory (16-bit channels of large pictures).
void inflateByRows(PngChunks& chunks, PngRows& rows) {
    uchar header[2];
    if (chunks.readImageData(header, 2) != 2)
        chunks.refuse(QStringLiteral("the PNG is damaged: its pixel data is cut short"));
    checkStreamHeader(chunks, header);
    inflateRowsFrom(chunks, rows,
                    [&chunks](uchar* to, qint64 max) { return chunks.readImageData(to, max); });
}

} // namespace

bool isPng(const QByteArray& head) {
    return head.startsWith(QByteArray::fromRawData(signature, signatureSize));
}

QImage readPng(QIODevice& file, const QString& path, qint64 limit) {
    return readPng(file, path, limit, pngWholeInflateMax);
}

QImage readPng(QIODevice& file, const QString& path, qint64 limit, quint64 wholeInflateMax,
               DecodedRows* told) {
    PngChunks chunks(file, path, limit);
    const PngLook look = chunks.readLook();
    const PngHeader& h = look.header;
    // Judged from the header before the pixels are allocated; the surface is all the memory a
    // picture keeps.
    checkPictureBudget(
        path,
        QSize(int(std::min<quint32>(h.width, INT_MAX)), int(std::min<quint32>(h.height, INT_MAX))),
        QImage::Format_RGB32);
    QImage image(int(h.width), int(h.height), QImage::Format_RGB32);
    if (image.isNull())
        throw RunTimeError(ErrorNumber::OutOfMemory, ErrorPlace{path},
                           QStringLiteral("no memory for the picture's pixels"));
    // Rows are told only when they come in order; the rows' reader is done with the picture
    // before it can be freed, whichever way this function is left.
    DecodedRows* const tellRows = h.interlaced ? nullptr : told;
    const struct Ending {
        DecodedRows* rows;
        ~Ending() {
            if (rows)
                rows->end();
        }
    } ending{tellRows};
    PngRows rows(look, image, chunks, tellRows);
    // Alone, the decoder has the surface's pages readied in one call before it writes them. With
    // a reader of its rows on another thread, and the game building a window meanwhile, the pages
    // come by faults as the rows are written: readying 6 MB at once held up the other threads
    // (the click to the fight window took 0.5-9 ms longer in four alternated runs of the mutant).
    if (tellRows)
        tellRows->begin(image);
    else
        readyPagesForWriting(image.bits(), size_t(image.sizeInBytes()));
    if (rows.dataBytes() <= wholeInflateMax)
        inflateWhole(chunks, rows, dataInSurface(image, h, rows.dataBytes()));
    else
        inflateByRows(chunks, rows);
    return image;
}

} // namespace dustmire
