// Feeds raw bytes to the WAV header reader: whatever it says a file holds stays within the
// limits it promises, and a playable file's data chunk lies within the file.
#include "packfiles/wav_header.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sound.wav"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const dustmire::WavHeader header = dustmire::readWavHeader(path);
    if (header.playable()) {
        check(header.channels >= 1 && header.channels <= dustmire::wavMostChannels);
        check(header.sampleRate >= dustmire::wavLowestRate &&
              header.sampleRate <= dustmire::wavHighestRate);
        check(header.codec != dustmire::WavCodec::Unknown);
        check(header.frames >= 0 &&
              header.frames <= dustmire::wavLongestSeconds * header.sampleRate);
        check(header.decodedBytes() <= dustmire::wavLargestDecodedBytes);
        check(header.dataBytes <= static_cast<qint64>(size));
    } else {
        check(!header.problem.isEmpty());
    }
    return 0;
}
