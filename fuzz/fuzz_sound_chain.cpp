// The chain a sound from a pack runs through, as it runs: the header check, libsndfile reading
// the judged bytes from the same descriptor, the check of the two readings against each other,
// and the decoding into the output stream's format (no audio device is opened). Whatever a file
// holds, what is kept stays within the bounds the limits promise.
#include "audio/stream_decoding.h"
#include "audio/wav_decoder.h"
#include "packfiles/wav_header.h"

#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// The input as a file with a descriptor, in memory.
int memoryFile(const uint8_t* data, size_t size) {
    static const int descriptor = memfd_create("sound.wav", MFD_CLOEXEC);
    check(descriptor >= 0);
    check(ftruncate(descriptor, 0) == 0);
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(descriptor, data + done, size - done, static_cast<off_t>(done));
        check(n > 0);
        done += static_cast<size_t>(n);
    }
    check(lseek(descriptor, 0, SEEK_SET) == 0);
    return descriptor;
}

// How far inputs get, printed at the end with DUSTMIRE_FUZZ_STATS set (for the campaign's
// figures): judged playable, agreed on by the decoder, decoded into the stream's format.
struct Reached {
    long inputs = 0, judged = 0, agreed = 0, decoded = 0;
    ~Reached() {
        if (std::getenv("DUSTMIRE_FUZZ_STATS"))
            std::fprintf(stderr,
                         "inputs %ld, playable by the header %ld, agreed %ld, decoded %ld\n",
                         inputs, judged, agreed, decoded);
    }
};
Reached reached;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ++reached.inputs;
    const int descriptor = memoryFile(data, size);
    QFile file;
    check(file.open(descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle));
    const dustmire::WavHeader header = dustmire::readWavHeader(file);
    if (!header.playable())
        return 0;
    ++reached.judged;
    const dustmire::audio::JudgedWav wav = dustmire::judgedWav(header, descriptor);
    const dustmire::audio::DecoderReading reading = dustmire::audio::readJudgedWav(wav);
    if (!dustmire::wavReadingDisagrees(header, reading).isEmpty())
        return 0; // the game gives the beep
    ++reached.agreed;
    check(reading.channels == header.channels && reading.sampleRate == header.sampleRate);
    const auto stream = dustmire::audio::decodeForStream(wav);
    if (!stream)
        return 0;
    ++reached.decoded;
    const std::int64_t frames = header.framesToDecode();
    const std::int64_t streamFrames = (frames * 44100 + header.sampleRate - 1) / header.sampleRate;
    check(stream->size() <= dustmire::audio::mostStreamSamples());
    check(static_cast<std::int64_t>(stream->size()) <= 2 * streamFrames);
    check(stream->size() % 2 == 0);
    return 0;
}
