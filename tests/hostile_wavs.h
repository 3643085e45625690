// WAV files a hostile pack might hold, made byte by byte for the sound tests and the fuzz seeds.
#pragma once

#include <QByteArray>
#include <QString>

namespace dustmire::testing {

// The fields of a format chunk.
struct WavFormat {
    quint16 tag = 1; // 1 PCM, 3 IEEE float, 0x11 IMA ADPCM, ...
    int channels = 1;
    quint32 rate = 8000;
    int bits = 16;
    int blockAlign = 2;
};

// A 16-byte format chunk's body.
QByteArray formatBody(const WavFormat& format);

// A WAV file's bytes up to its data chunk's header: RIFF, fmt and "data" with `dataBytes`.
QByteArray plainWavHead(const WavFormat& format, qint64 dataBytes);

// A file two parsers read differently: a fact chunk that declares 2 bytes, after which a parser
// that reads 4 meets the format chunk `hidden`, which a walk by the declared sizes never meets;
// that walk meets `judged` instead, which the other parser skips. Both walks end on the same
// data chunk of `dataBytes`. The bytes up to the data chunk's header.
QByteArray hiddenFormatWavHead(const WavFormat& judged, const WavFormat& hidden, qint64 dataBytes);

// Writes `head` and then `dataBytes` bytes of a quiet square wave (or zeros, sparse on disk,
// when `silent`). Returns false when the file cannot be written.
bool writeWav(const QString& path, const QByteArray& head, qint64 dataBytes, bool silent = false);

} // namespace dustmire::testing
