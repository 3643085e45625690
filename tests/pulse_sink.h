// A private PulseAudio server with a null sink, for the tests that listen to what the game
// plays, and a recorder of the sink's monitor.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

namespace dustmire::testing {

// The sink's format: 16-bit stereo at 44100 Hz, as the game's output stream.
inline constexpr int sinkRate = 44100;

// Starts `pulseaudio` on a socket of its own with a null sink named "test_sink" as the default,
// and points this process at it (PULSE_SERVER). The server stops with the object.
class PulseSink {
public:
    PulseSink();
    ~PulseSink();
    PulseSink(const PulseSink&) = delete;
    PulseSink& operator=(const PulseSink&) = delete;

    // Empty when the server runs; otherwise why it does not.
    QString error() const { return m_error; }
    QString server() const { return m_server; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_server;
    QString m_error;
};

// Records the sink's monitor with parec from construction to stop().
class SinkRecorder {
public:
    SinkRecorder();
    ~SinkRecorder();
    // True once the recording runs (the monitor's first samples have arrived).
    bool started() const { return m_started; }
    // Ends the recording; returns the left channel of what was heard.
    std::vector<std::int16_t> stop();

private:
    QProcess m_parec;
    QByteArray m_bytes;
    bool m_started = false;
};

// Where sound is: the first and one past the last sample louder than `threshold`; both 0 when
// none is.
struct Span {
    size_t begin = 0;
    size_t end = 0;
    size_t size() const { return end - begin; }
};
Span loudSpan(const std::vector<std::int16_t>& samples, int threshold = 1000);

// Samples of the span that sound: the span less its quiet runs longer than a millisecond, which
// a loaded server leaves in a recording of its monitor now and then.
size_t soundingSamples(const std::vector<std::int16_t>& samples, Span span);

// Root mean square over the sounding samples of a span.
double rms(const std::vector<std::int16_t>& samples, Span span);

// The sounding samples of a span, its pauses cut out.
std::vector<std::int16_t> soundingOnly(const std::vector<std::int16_t>& samples, Span span);

// The highest normalised correlation of `length` samples of `expected` from `from` against
// `heard` from `from` shifted by up to `slack` samples either way.
double bestCorrelation(const std::vector<std::int16_t>& heard,
                       const std::vector<std::int16_t>& expected, size_t from, size_t length,
                       int slack);

} // namespace dustmire::testing
