// The chunks of a PNG file, read in order from one device.
#include "packfiles/png_chunks.h"

#include "runtime/run_time_error.h"

#include <libdeflate.h>

#include <limits>

namespace dustmire {

namespace {

constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr int signatureSize = 8;
// The largest chunk length, and also the largest width or height, a PNG may give: 2^31 - 1.
// Anything above it is refused.
constexpr quint32 longestChunk = 0x7fffffffu;
// A palette holds at most 256 entries, so a palette picture's PLTE chunk may be at most 768 bytes.
constexpr int paletteEntriesMax = 256;

// Reads four bytes, most significant first. The caller must make sure all four bytes are there.
quint32 big32(const char* b) {
    return quint32(quint8(b[0])) << 24 | quint32(quint8(b[1])) << 16 | quint32(quint8(b[2])) << 8 |
           quint32(quint8(b[3]));
}

quint16 big16(const char* b) {
    return quint16(quint8(b[0]) << 8 | quint8(b[1]));
}

// Continues a running CRC-32 from `crc`, starting from 0. Chained calls give the CRC of the bytes
// joined together, which is how an IDAT chunk read in pieces is checked.
quint32 crcOf(quint32 crc, const void* bytes, size_t count) {
    return libdeflate_crc32(crc, bytes, count);
}

// Only ASCII letters count, and each of the four bytes of a chunk's type must be one.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The depths the PNG format allows for each colour type.
bool depthFits(int colour, int depth) {
    switch (colour) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

} // namespace

// Grey (0) and palette (3) pictures have one sample a pixel. Any other colour type also gives 1
// here, but readLook has already refused it through depthFits.
int PngHeader::channels() const {
    switch (colour) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// Rounds the row's bits up to whole bytes. For example, 5 RGB pixels at 8 bits are 120 bits, so 15
// bytes; 10 palette pixels at 1 bit are 10 bits, so (10 + 7) / 8 = 2 bytes.
quint64 PngHeader::rowBytes(quint64 pixels) const {
    return (pixels * quint64(channels()) * quint64(depth) + 7) / 8;
}

// Depths below 8 bits round up to 1 byte. For example, RGBA at 16 bits gives 4 * 16 / 8 = 8.
int PngHeader::filterStep() const {
    return std::max(1, channels() * depth / 8);
}

// `m_left` is what remains of the byte limit; -1 turns into the largest qint64, so the limit is
// never reached.
PngChunks::PngChunks(QIODevice& file, const QString& path, qint64 limit)
    : m_file(file), m_path(path), m_left(limit < 0 ? std::numeric_limits<qint64>::max() : limit) {}

void PngChunks::refuse(const QString& why) const {
    throw RunTimeError(ErrorNumber::InvalidPicture, ErrorPlace{m_path}, why);
}

// The limit is checked before reading, so no read goes past it. A short read is also refused as a
// cut-short file.
void PngChunks::readExactly(char* to, qint64 count) {
    if (count > m_left || m_file.read(to, count) != count)
        refuse(QStringLiteral("the PNG is cut short"));
    m_left -= count;
}

void PngChunks::skip(qint64 count) {
    if (count > m_left || m_file.skip(count) != count)
        refuse(QStringLiteral("the PNG is cut short"));
    m_left -= count;
}

// A chunk starts with eight bytes: its length, then its type. Both are kept in members for the
// caller to inspect.
void PngChunks::readChunkStart() {
    char start[8];
    readExactly(start, 8);
    m_length = big32(start);
    std::copy(start + 4, start + 8, m_type);
    if (m_length > longestChunk)
        refuse(QStringLiteral("the PNG is damaged: a chunk claims more than 2 GB"));
    for (char c : m_type)
        if (!isLetter(c))
            refuse(QStringLiteral("the PNG is damaged: a chunk has no valid name"));
}

// Returns the type and data together because the CRC covers both. A chunk skipped for being too
// long comes back empty, and crcMatches then fails on it.
QByteArray PngChunks::readChunkData(quint32 length) {
    // Only the header, the palette and the transparency are read whole: at most 768 bytes are
    // kept, whatever the chunk claims.
    QByteArray bytes(4 + qsizetype(std::min<quint32>(length, 1024)), Qt::Uninitialized);
    std::copy(m_type, m_type + 4, bytes.data());
    if (length > 1024) {
        skip(length);
        return {};
    }
    readExactly(bytes.data() + 4, length);
    return bytes;
}

// The stored CRC is always read, even for an empty array, so that the device stays at the start of
// the next chunk.
bool PngChunks::crcMatches(const QByteArray& typeAndData) {
    char stored[4];
    readExactly(stored, 4);
    return !typeAndData.isEmpty() &&
           crcOf(0, typeAndData.constData(), size_t(typeAndData.size())) == big32(stored);
}

// The signature is read directly rather than through readExactly, so that a short file gets its
// own message.
PngLook PngChunks::readLook() {
    char start[signatureSize];
    if (m_left < signatureSize || m_file.read(start, signatureSize) != signatureSize)
        refuse(QStringLiteral("the PNG is cut short before its header"));
    m_left -= signatureSize;
    if (QByteArray::fromRawData(start, signatureSize) !=
        QByteArray::fromRawData(signature, signatureSize))
        refuse(QStringLiteral("this is not a PNG"));
    // The header must be the very first chunk and exactly 13 bytes long.
    readChunkStart();
    if (QByteArray::fromRawData(m_type, 4) != "IHDR" || m_length != 13)
        refuse(QStringLiteral("the PNG does not begin with its header chunk"));
    const QByteArray ihdr = readChunkData(13);
    if (!crcMatches(ihdr))
        refuse(QStringLiteral("the PNG is damaged: its header chunk fails its CRC"));
    PngLook look;
    PngHeader& h = look.header;
    // `f` points past the four type bytes at the front of `ihdr`.
    const char* f = ihdr.constData() + 4;
    h.width = big32(f);
    h.height = big32(f + 4);
    h.depth = quint8(f[8]);
    h.colour = quint8(f[9]);
    if (h.width == 0 || h.height == 0)
        refuse(QStringLiteral("the PNG's header gives no size"));
    if (h.width > longestChunk || h.height > longestChunk)
        refuse(QStringLiteral("the PNG is damaged: its header gives a size past 2^31"));
    if (!depthFits(h.colour, h.depth))
        refuse(QStringLiteral("the PNG is damaged: its header gives colour type %1 at %2 bits, "
                              "which no PNG has")
                   .arg(h.colour)
                   .arg(h.depth));
    if (f[10] != 0 || f[11] != 0)
        refuse(QStringLiteral("the PNG is damaged: its header names a compression or filter "
                              "method no PNG has"));
    if (quint8(f[12]) > 1)
        refuse(QStringLiteral("the PNG is damaged: its header names an interlace method no PNG "
                              "has"));
    h.interlaced = f[12] == 1;

    // Only the first usable transparency chunk counts; later ones are left out.
    bool transparencySeen = false;
    for (;;) {
        readChunkStart();
        const QByteArray type = QByteArray::fromRawData(m_type, 4);
        if (type == "IDAT") {
            // A palette picture without a PLTE before its pixel data is refused here.
            if (h.colour == 3 && look.palette.isEmpty())
                refuse(QStringLiteral("the PNG is damaged: its palette is missing"));
            // From here readImageData can stream. The running CRC starts with the type, since the
            // CRC covers the type.
            m_inImageData = true;
            m_idatLeft = m_length;
            m_idatCrc = crcOf(0, m_type, 4);
            return look;
        }
        if (type == "IHDR")
            refuse(QStringLiteral("the PNG is damaged: it has a second header chunk"));
        if (type == "IEND")
            refuse(QStringLiteral("the PNG is damaged: it ends before its pixel data"));
        if (type == "PLTE") {
            // Only a palette picture's PLTE is checked for size. In other colour types it is only
            // read and checked against its CRC.
            if (h.colour == 3 &&
                (m_length == 0 || m_length % 3 != 0 || m_length > 3 * paletteEntriesMax))
                refuse(
                    QStringLiteral("the PNG is damaged: its palette has %1 bytes").arg(m_length));
            const QByteArray data = readChunkData(m_length);
            if (!crcMatches(data))
                refuse(QStringLiteral("the PNG is damaged: its palette fails its CRC"));
            if (h.colour != 3)
                continue; // a suggestion for screens of few colours
            if (!look.palette.isEmpty())
                refuse(QStringLiteral("the PNG is damaged: it has a second palette"));
            // Entries past what the depth can index are left out, as PNG readers leave them
            // out: a transparency chunk may then not be longer than the entries kept.
            look.palette = data.mid(4, 3 * (qsizetype(1) << h.depth));
            continue;
        }
        if (type == "tRNS") {
            // A damaged, misplaced or second transparency chunk is left out, as PNG readers do.
            const QByteArray data = readChunkData(m_length);
            if (!crcMatches(data) || transparencySeen)
                continue;
            const char* t = data.constData() + 4;
            // Grey gives one 16-bit sample and RGB gives three. Any other length leaves the chunk
            // out.
            if (h.colour == 0 && m_length == 2) {
                look.transparentGrey = big16(t);
            } else if (h.colour == 2 && m_length == 6) {
                look.transparentRgb = std::array<quint16, 3>{big16(t), big16(t + 2), big16(t + 4)};
            } else if (h.colour == 3 && m_length > 0 && !look.palette.isEmpty() &&
                       m_length <= quint32(look.palette.size() / 3)) {
                look.alphas = data.mid(4);
            } else {
                continue;
            }
            transparencySeen = true;
            continue;
        }
        // A chunk whose name starts with a capital letter must be understood to read the picture.
        if ((m_type[0] & 0x20) == 0)
            refuse(QStringLiteral("the PNG holds a chunk \"%1\" that the game does not know and "
                                  "may not skip")
                       .arg(QString::fromLatin1(type)));
        // Computed in qint64 so that a length near 2^31 plus its 4 CRC bytes cannot wrap.
        skip(qint64(m_length) + 4); // unread, and its CRC with it
    }
}

// When an IDAT chunk's data is used up, its CRC is checked and the next chunk's start is read. A
// chunk of any other type ends the data, with only its start consumed.
qint64 PngChunks::readImageData(uchar* to, qint64 max) {
    qint64 got = 0;
    while (got < max && m_inImageData && !m_imageDataEnded) {
        if (m_idatLeft == 0) {
            char stored[4];
            readExactly(stored, 4);
            if (big32(stored) != m_idatCrc)
                refuse(QStringLiteral("the PNG is damaged: its pixel data fails its CRC"));
            // With no room for another chunk start, the data is treated as ended rather than cut
            // short.
            if (m_left < 8 || m_file.atEnd()) {
                m_imageDataEnded = true; // the file ends with its pixel data
                break;
            }
            readChunkStart();
            if (QByteArray::fromRawData(m_type, 4) != "IDAT") {
                m_imageDataEnded = true;
                break;
            }
            m_idatLeft = m_length;
            m_idatCrc = crcOf(0, m_type, 4);
            continue;
        }
        // Bounded by what is left of this chunk, so that no read and no CRC update spans two
        // chunks.
        const qint64 count = std::min<qint64>(max - got, m_idatLeft);
        readExactly(reinterpret_cast<char*>(to + got), count);
        // The CRC is taken over the bytes as they were stored in the caller's buffer.
        m_idatCrc = crcOf(m_idatCrc, to + got, size_t(count));
        m_idatLeft -= quint32(count);
        got += count;
    }
    return got;
}

} // namespace dustmire
