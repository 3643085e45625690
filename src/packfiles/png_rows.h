// The rows of a PNG's pixel data as they come out of the inflater: unfiltered, and made into a
// 32-bit surface's pixels in the same pass, every transparent or part-transparent pixel laid
// over black. Interlaced pictures come as seven smaller pictures, each pixel put in its place.
#pragma once

#include "packfiles/png_chunks.h"
#include "pixels/decoded_rows.h"

#include <QImage>
#include <QRgb>

#include <array>
#include <vector>

namespace dustmire {

class PngRows {
public:
    static constexpr qsizetype rowSlack = 8;

    // `surface` is RGB32 of the picture's size. A row with a filter no PNG has is refused
    // through `chunks`.
    // Each row made is told to `told` when given (rows in order: not interlaced).
    PngRows(const PngLook& look, QImage& surface, const PngChunks& chunks,
            DecodedRows* told = nullptr);

    // The filtered bytes of the whole picture: every pass's rows, with their filter bytes.
    quint64 dataBytes() const { return m_dataBytes; }
    // The bytes of the next row, its filter byte included; 0 once every row is in.
    qsizetype nextRowBytes() const { return m_done ? 0 : qsizetype(m_rowBytes) + 1; }
    // Unfilters the next rows, as many as `bytes` holds but at least one (nextRowBytes()), and
    // puts their pixels in the surface; returns the bytes taken. At least rowSlack bytes after
    // `bytes` may be read, their values unused.
    qsizetype takeRows(const uchar* data, qsizetype bytes);
    // All the filtered data is at `data` (dataBytes() of it), before any row is taken: refuses a
    // row whose filter no PNG has, the one fault taking the rows could still find, and then tells
    // the rows' reader that the picture will be complete.
    void settle(const uchar* data) const;

private:
    enum class Pixels { Rgb8, Rgba8, Table, Samples };
    struct Pass {
        int x, y, stepX, stepY;
        quint32 width, height;
    };

    void startPass();
    void checkFilter(int type) const;
    // Unfilters the next `rows` rows together and puts them, when `bytes` holds them, the pass
    // has them and each is averaged or Paeth-predicted with whole pixels of three or four bytes
    // (`step`); returns false, having taken nothing, otherwise.
    template <int rows>
    bool takeRowsTogether(const uchar* data, qsizetype bytes, qsizetype rowBytes, int step);
    // Makes the pixels of the unfiltered row of the pass and moves on to the next.
    void putRow(std::vector<uchar>& unfiltered);
    void convert(const uchar* samples, quint32 count, QRgb* out) const;
    QRgb samplesPixel(const uchar* samples, quint32 x) const;

    PngLook m_look;
    const PngChunks& m_chunks;
    DecodedRows* m_told;
    uchar* m_pixels;
    qsizetype m_bytesPerLine;
    Pixels m_kind;
    std::array<QRgb, 256> m_table{}; // palette entries or grey values, laid over black
    std::vector<Pass> m_passes;
    size_t m_pass = 0;
    quint32 m_row = 0;
    quint64 m_rowBytes = 0;
    quint64 m_dataBytes = 0;
    bool m_done = false;
    std::vector<uchar> m_previous;            // the unfiltered row above, with room before
    std::array<std::vector<uchar>, 4> m_made; // the rows unfiltered together, with room before
    std::vector<QRgb> m_passPixels;           // a row of an interlaced pass
};

} // namespace dustmire
