// WAV files of every codec the game plays, made by sox in the test, and sox's own decoding of
// them to compare with.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace dustmire::testing {

struct SoxCodec {
    const char* name;     // for the test's trace
    QStringList encoding; // sox's output options: "-e", "ima-adpcm", ...
    int channels;
    int rate;
};

// PCM 8 and 16 bit, mono and stereo, at 11025, 22050 and 44100 Hz; IEEE float; IMA ADPCM,
// MS ADPCM, u-law, A-law and GSM 6.10.
const std::vector<SoxCodec>& soxCodecs();

// True when sox can be run.
bool haveSox();

// Writes `path`: `seconds` of a sine tone of `hertz` (the right channel a fifth higher) at half
// of full scale, in the codec. Returns sox's error text, empty on success.
QString makeTone(const QString& path, const SoxCodec& codec, double seconds, int hertz = 440);

// Sox's decoding of a sound file to interleaved 16-bit samples, converted to `rate` and
// `channels` when they are given (0 keeps the file's own).
QByteArray soxDecode(const QString& path, int rate = 0, int channels = 0);

} // namespace dustmire::testing
