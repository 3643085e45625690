// The chunks of a PNG file, read in order from one device: the header, the palette and the
// transparency before the pixels, then the compressed pixel data of the IDAT chunks as a stream.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>
#include <optional>

namespace dustmire {

// What the header chunk says.
struct PngHeader {
    quint32 width = 0;
    quint32 height = 0;
    int depth = 0;  // bits per sample: 1, 2, 4, 8 or 16
    int colour = 0; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool interlaced = false;

    int channels() const;
    // Bytes of one filtered row of `pixels` pixels, its filter byte not counted.
    quint64 rowBytes(quint64 pixels) const;
    // The bytes one pixel takes, at least 1: how far back the filters look.
    int filterStep() const;
};

// What the chunks before the pixel data say.
struct PngLook {
    PngHeader header;
    QByteArray palette; // 1 to 256 RGB triples; a palette picture has one
    QByteArray alphas;  // the palette's first entries' alphas, from tRNS
    // The one grey or RGB sample value that is transparent, from tRNS, as written (16 bits).
    std::optional<quint16> transparentGrey;
    std::optional<std::array<quint16, 3>> transparentRgb;
};

class PngChunks {
public:
    // Reads the PNG at the device's position, at most `limit` bytes of it (-1: no limit).
    // Errors are 481 naming `path`.
    PngChunks(QIODevice& file, const QString& path, qint64 limit);

    // Reads the signature and every chunk up to the first IDAT. The header must come first and be
    // sound; chunks the picture does not need are skipped unread; an unknown chunk that a reader
    // must understand, or damage in a chunk the picture needs, is refused.
    PngLook readLook();

    // Up to `max` bytes of the compressed pixel data, which runs through consecutive IDAT chunks,
    // each checked against its CRC as it ends; 0 once the data ends (at the first other chunk).
    qint64 readImageData(uchar* to, qint64 max);

    [[noreturn]] void refuse(const QString& why) const;

private:
    // The next chunk's length and type.
    void readChunkStart();
    QByteArray readChunkData(quint32 length);
    bool crcMatches(const QByteArray& typeAndData);
    void readExactly(char* to, qint64 count);
    void skip(qint64 count);

    QIODevice& m_file;
    QString m_path;
    qint64 m_left;
    // The chunk being read: its length and type, and for IDAT how much is left and its CRC so far.
    quint32 m_length = 0;
    char m_type[4] = {};
    quint32 m_idatLeft = 0;
    quint32 m_idatCrc = 0;
    bool m_inImageData = false;
    bool m_imageDataEnded = false;
};

} // namespace dustmire
