// WAV files a hostile pack might hold.
#include "hostile_wavs.h"

#include <QFile>

namespace dustmire::testing {

namespace {

void le(QByteArray& out, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

QByteArray riffAround(const QByteArray& chunks, qint64 dataBytes) {
    QByteArray file("RIFF");
    le(file, std::min<quint64>(0xffffffffu, 4 + chunks.size() + 8 + dataBytes), 4);
    file += "WAVE" + chunks + "data";
    le(file, static_cast<quint64>(dataBytes), 4);
    return file;
}

} // namespace

QByteArray formatBody(const WavFormat& f) {
    QByteArray body;
    le(body, f.tag, 2);
    le(body, static_cast<quint64>(f.channels), 2);
    le(body, f.rate, 4);
    le(body, static_cast<quint64>(f.rate) * static_cast<quint64>(f.blockAlign), 4);
    le(body, static_cast<quint64>(f.blockAlign), 2);
    le(body, static_cast<quint64>(f.bits), 2);
    return body;
}

QByteArray plainWavHead(const WavFormat& format, qint64 dataBytes) {
    QByteArray chunks("fmt ");
    le(chunks, 16, 4);
    chunks += formatBody(format);
    return riffAround(chunks, dataBytes);
}

QByteArray hiddenFormatWavHead(const WavFormat& judged, const WavFormat& hidden, qint64 dataBytes) {
    // First a fact chunk that declares 2 bytes; a parser that reads its 4-byte count goes on
    // 2 bytes further than the walk by declared sizes.
    QByteArray chunks("fact");
    le(chunks, 2, 4);
    chunks += QByteArray(2, '\0');
    // There the walk by declared sizes sees the chunk "xxfm" whose size is made of the bytes
    // "t " and the first two of the hidden chunk's size: 0x102074 bytes, skipped whole. The
    // other parser, 2 bytes on, sees "fmt " of 16 bytes (its first, so the one it takes), then
    // a JUNK chunk over the judged format chunk to the data chunk, where both walks meet.
    const qint64 skipped = 0x74 + (0x20 << 8) + (16 << 16);
    const qint64 start = chunks.size();
    chunks += "xxfmt ";
    le(chunks, 16, 4);
    chunks += formatBody(hidden);
    const qint64 judgedAt = start + 8 + skipped;
    const qint64 dataAt = judgedAt + 8 + 16;
    chunks += "JUNK";
    le(chunks, static_cast<quint64>(dataAt - (chunks.size() + 4)), 4);
    chunks += QByteArray(static_cast<int>(judgedAt - chunks.size()), '\0');
    chunks += "fmt ";
    le(chunks, 16, 4);
    chunks += formatBody(judged);
    return riffAround(chunks, dataBytes);
}

bool writeWav(const QString& path, const QByteArray& head, qint64 dataBytes, bool silent) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(head);
    if (silent)
        return file.resize(head.size() + dataBytes);
    QByteArray piece(1 << 16, '\0');
    for (int i = 0; i < piece.size(); i += 2) {
        const qint16 value = (i / 200) % 2 ? 4000 : -4000;
        piece[i] = static_cast<char>(value & 0xff);
        piece[i + 1] = static_cast<char>((value >> 8) & 0xff);
    }
    for (qint64 left = dataBytes; left > 0; left -= piece.size())
        if (file.write(piece.constData(), std::min<qint64>(left, piece.size())) < 0)
            return false;
    return true;
}

} // namespace dustmire::testing
