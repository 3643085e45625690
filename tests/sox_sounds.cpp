// WAV files of every codec the game plays, made by sox in the test.
#include "sox_sounds.h"

#include <QProcess>

namespace dustmire::testing {

namespace {

// Waits up to 20 seconds; a timeout, crash or non-zero exit gives a message built from the
// arguments, Qt's error string and sox's standard error, and an empty string means success.
// Standard output is copied only on success, and only when a pointer is given.
QString runSox(const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess sox;
    sox.start(QStringLiteral("sox"), arguments);
    if (!sox.waitForFinished(20000) || sox.exitStatus() != QProcess::NormalExit ||
        sox.exitCode() != 0)
        return QStringLiteral("sox %1: %2 %3")
            .arg(arguments.join(' '), sox.errorString(),
                 QString::fromLocal8Bit(sox.readAllStandardError()));
    if (output)
        *output = sox.readAllStandardOutput();
    return {};
}

// 8-bit PCM is written unsigned and wider PCM signed; for example, pcm(16) gives "-e
// signed-integer -b 16".
QStringList pcm(int bits) {
    return {QStringLiteral("-e"),
            bits == 8 ? QStringLiteral("unsigned-integer") : QStringLiteral("signed-integer"),
            QStringLiteral("-b"), QString::number(bits)};
}
// Names only the encoding, with no "-b", so sox picks the sample size.
QStringList encoded(const char* encoding) {
    return {QStringLiteral("-e"), QString::fromLatin1(encoding)};
}

} // namespace

const std::vector<SoxCodec>& soxCodecs() {
    // Built once on the first call as a function-local static and returned by reference; each
    // entry pairs the output options with a channel count and a rate.
    static const std::vector<SoxCodec> codecs = {
        {"PCM 8-bit mono 11025", pcm(8), 1, 11025},
        {"PCM 8-bit stereo 22050", pcm(8), 2, 22050},
        {"PCM 8-bit mono 44100", pcm(8), 1, 44100},
        {"PCM 16-bit mono 11025", pcm(16), 1, 11025},
        {"PCM 16-bit stereo 11025", pcm(16), 2, 11025},
        {"PCM 16-bit mono 22050", pcm(16), 1, 22050},
        {"PCM 16-bit stereo 44100", pcm(16), 2, 44100},
        {"IEEE float 32-bit mono 22050",
         {QStringLiteral("-e"), QStringLiteral("floating-point"), QStringLiteral("-b"),
          QStringLiteral("32")},
         1,
         22050},
        {"IMA ADPCM mono 22050", encoded("ima-adpcm"), 1, 22050},
        {"IMA ADPCM stereo 11025", encoded("ima-adpcm"), 2, 11025},
        {"MS ADPCM mono 22050", encoded("ms-adpcm"), 1, 22050},
        {"MS ADPCM stereo 44100", encoded("ms-adpcm"), 2, 44100},
        {"u-law mono 11025", encoded("u-law"), 1, 11025},
        {"A-law stereo 22050", encoded("a-law"), 2, 22050},
        {"GSM 6.10 mono 8000", encoded("gsm-full-rate"), 1, 8000},
        {"GSM 6.10 mono 22050", encoded("gsm-full-rate"), 1, 22050},
    };
    return codecs;
}

// Counts sox as present only when "sox --version" finishes normally within 10 seconds with exit
// code 0.
bool haveSox() {
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("--version")});
    return sox.waitForFinished(10000) && sox.exitStatus() == QProcess::NormalExit &&
           sox.exitCode() == 0;
}

QString makeTone(const QString& path, const SoxCodec& codec, double seconds, int hertz) {
    // "-n" gives sox no input file, so the sound comes wholly from the synth effect; the rate and
    // channels come before the encoding options and the output path.
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-r"), QString::number(codec.rate),
                          QStringLiteral("-c"), QString::number(codec.channels)};
    arguments << codec.encoding << path << QStringLiteral("synth") << QString::number(seconds)
              << QStringLiteral("sine") << QString::number(hertz);
    // With two channels a second sine is given for the right channel at three halves of the
    // frequency, so 440 Hz gives 660 Hz; integer division rounds odd products down.
    if (codec.channels == 2)
        arguments << QStringLiteral("sine") << QString::number(hertz * 3 / 2);
    arguments << QStringLiteral("vol") << QStringLiteral("0.5");
    return runSox(arguments);
}

QByteArray soxDecode(const QString& path, int rate, int channels) {
    // Writes raw, headerless signed 16-bit samples to standard output through "-"; rate and
    // channels are added only when non-zero.
    QStringList arguments{path,
                          QStringLiteral("-t"),
                          QStringLiteral("raw"),
                          QStringLiteral("-e"),
                          QStringLiteral("signed-integer"),
                          QStringLiteral("-b"),
                          QStringLiteral("16")};
    if (rate)
        arguments << QStringLiteral("-r") << QString::number(rate);
    if (channels)
        arguments << QStringLiteral("-c") << QString::number(channels);
    arguments << QStringLiteral("-");
    QByteArray output;
    // A failed run yields an empty array, and sox's error text is dropped.
    if (!runSox(arguments, &output).isEmpty())
        return {};
    return output;
}

} // namespace dustmire::testing
