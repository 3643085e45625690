// A private PulseAudio server with a null sink, and a recorder of its monitor.
#include "pulse_sink.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>

#include <cmath>
#include <cstring>

namespace dustmire::testing {

namespace {

// Runs `pactl info` against `server` through PULSE_SERVER; true only if it exits normally with
// code 0 within 5 s, so it serves as the readiness probe the constructor polls.
bool pactlReaches(const QString& server) {
    QProcess pactl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), server);
    pactl.setProcessEnvironment(environment);
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return pactl.waitForFinished(5000) && pactl.exitStatus() == QProcess::NormalExit &&
           pactl.exitCode() == 0;
}

} // namespace

PulseSink::PulseSink() {
    // On failure m_server stays empty and m_error says why; every later step returns the same way,
    // so callers check error() before relying on the server.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables point into the temporary folder, so the daemon's socket and state files land
    // there rather than in the user's session.
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path());
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    m_daemon.setProcessEnvironment(environment);
    // Merged output lets the readAll below return the daemon's own complaints when it dies.
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    // "-n" skips the default startup script, so the only modules loaded are the two named here;
    // the null sink's rate, channels and format match sinkRate and the parec arguments.
    m_daemon.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--high-priority=yes"),
                    QStringLiteral("--realtime=yes"), QStringLiteral("-n"), QStringLiteral("-L"),
                    QStringLiteral("module-native-protocol-unix"), QStringLiteral("-L"),
                    QStringLiteral("module-null-sink sink_name=test_sink rate=44100 channels=2 "
                                   "format=s16le")});
    if (!m_daemon.waitForStarted(5000)) {
        m_error = QStringLiteral("pulseaudio does not start: ") + m_daemon.errorString();
        return;
    }
    m_server = QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("native"));
    QDeadlineTimer deadline(10000);
    // Polls every 50 ms for up to 10 s, and gives up early when the daemon has already exited.
    while (!pactlReaches(m_server)) {
        if (deadline.hasExpired() || m_daemon.state() != QProcess::Running) {
            m_error = QStringLiteral("pulseaudio does not answer: ") +
                      QString::fromLocal8Bit(m_daemon.readAll());
            return;
        }
        QThread::msleep(50);
    }
    // Set only after the probe succeeds, so this process and the children it starts (parec, the
    // game) reach the private server.
    qputenv("PULSE_SERVER", m_server.toLocal8Bit());
}

PulseSink::~PulseSink() {
    // Asks politely first; kill follows only if the daemon ignores terminate for 3 s.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(1000);
    }
}

SinkRecorder::SinkRecorder() {
    // Output from the signal accumulates only while something runs the event loop or a waitFor
    // call, as stop() and the start loop do.
    QObject::connect(&m_parec, &QProcess::readyReadStandardOutput,
                     [this] { m_bytes += m_parec.readAllStandardOutput(); });
    m_parec.start(QStringLiteral("parec"),
                  {QStringLiteral("-d"), QStringLiteral("test_sink.monitor"),
                   QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                   QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=50"),
                   QStringLiteral("--raw")});
    // The monitor of a null sink gives silence from the start: the first bytes say it runs.
    QDeadlineTimer deadline(5000);
    // The first bytes mark the recording as running and are thrown away, so stop() returns only
    // what was heard afterwards; if parec exits or 5 s pass, m_started stays false.
    while (!deadline.hasExpired() && m_parec.state() != QProcess::NotRunning) {
        m_parec.waitForReadyRead(50);
        m_bytes += m_parec.readAllStandardOutput();
        if (!m_bytes.isEmpty()) {
            m_started = true;
            m_bytes.clear();
            break;
        }
    }
}

SinkRecorder::~SinkRecorder() {
    if (m_parec.state() != QProcess::NotRunning) {
        m_parec.kill();
        m_parec.waitForFinished(1000);
    }
}

std::vector<std::int16_t> SinkRecorder::stop() {
    // Reads once before terminate and once after the process ends, to catch output flushed on
    // exit.
    m_parec.waitForReadyRead(20);
    m_bytes += m_parec.readAllStandardOutput();
    m_parec.terminate();
    m_parec.waitForFinished(2000);
    m_bytes += m_parec.readAllStandardOutput();
    // A frame is 4 bytes (two 16-bit channels) and the left sample is its first 2 bytes; 10 bytes
    // give 2 frames, with the partial one dropped.
    const size_t frames = static_cast<size_t>(m_bytes.size()) / 4;
    std::vector<std::int16_t> left(frames);
    for (size_t f = 0; f < frames; ++f)
        std::memcpy(&left[f], m_bytes.constData() + 4 * f, 2);
    return left;
}

// The span covers everything from the first to the last loud sample, quiet ones included: {0,
// 1500, 200, -1200, 0} at 1000 gives begin 1, end 4.
Span loudSpan(const std::vector<std::int16_t>& samples, int threshold) {
    Span span;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int{samples[i]}) > threshold) {
            // end is still 0 only before the first loud sample, which fixes begin there.
            if (span.end == 0)
                span.begin = i;
            span.end = i + 1;
        }
    }
    return span;
}

namespace {

// Calls `sounding(i)` for every sample of the span outside quiet runs of over 1 ms.
template <class Visit>
void forSounding(const std::vector<std::int16_t>& samples, Span span, Visit sounding) {
    // 44 samples at 44100 Hz.
    constexpr size_t longestPause = sinkRate / 1000;
    size_t quietFrom = span.begin;
    // The extra step at i == end counts as not quiet, so a quiet run reaching the span's end is
    // still judged.
    for (size_t i = span.begin; i <= span.end; ++i) {
        const bool quiet = i < span.end && std::abs(int{samples[i]}) < 300;
        if (quiet)
            continue;
        // A quiet run (|sample| < 300) of up to 44 samples counts as sounding; one of 45 is cut.
        if (i - quietFrom <= longestPause)
            for (size_t k = quietFrom; k < i; ++k)
                sounding(k);
        if (i < span.end)
            sounding(i);
        quietFrom = i + 1;
    }
}

} // namespace

size_t soundingSamples(const std::vector<std::int16_t>& samples, Span span) {
    size_t count = 0;
    forSounding(samples, span, [&count](size_t) { ++count; });
    return count;
}

double rms(const std::vector<std::int16_t>& samples, Span span) {
    double sum = 0;
    size_t count = 0;
    forSounding(samples, span, [&](size_t i) {
        sum += double(samples[i]) * samples[i];
        ++count;
    });
    // An empty span, or one whose samples are all cut, gives 0 rather than a division by zero.
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

std::vector<std::int16_t> soundingOnly(const std::vector<std::int16_t>& samples, Span span) {
    std::vector<std::int16_t> kept;
    forSounding(samples, span, [&](size_t i) { kept.push_back(samples[i]); });
    return kept;
}

double bestCorrelation(const std::vector<std::int16_t>& heard,
                       const std::vector<std::int16_t>& expected, size_t from, size_t length,
                       int slack) {
    double best = 0;
    // Shifts that would read outside either vector are skipped, as are windows of zero energy;
    // with none left, or only negative correlations, the result is 0.
    for (int lag = -slack; lag <= slack; ++lag) {
        const long start = static_cast<long>(from) + lag;
        if (start < 0 || static_cast<size_t>(start) + length > heard.size() ||
            from + length > expected.size())
            continue;
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < length; ++i) {
            const double x = heard[static_cast<size_t>(start) + i];
            const double y = expected[from + i];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        if (xx > 0 && yy > 0)
            best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

} // namespace dustmire::testing
