// dustmire-key-to-sound: from a key sent to the game to the first sample of its sound at the
// sink, against a floor: the same sink fed by this program's own low-latency stream.
//
// Records SINK.monitor through libpulse, keeps a stream of its own playing silence into the sink
// (so that the sink never idles and the floor can be played at once), and alternates: Space
// pressed and released through XTest on $DISPLAY (timed from just before the press),
// then a click written into its own stream; each time, the time to the first loud sample
// recorded.
// Usage: dustmire-key-to-sound SINK SHOTS   Prints every figure, then the medians.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int rate = 44100;
constexpr int loud = 3000;

double msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The time of the first loud sample recorded after `after`, if any yet.
class Listener {
public:
    explicit Listener(const std::string& source) {
        pa_sample_spec format{PA_SAMPLE_S16LE, rate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = 64 * 2; // 1.5 ms
        int error = 0;
        m_pa = pa_simple_new(nullptr, "key-to-sound", PA_STREAM_RECORD, source.c_str(), "listen",
                             &format, nullptr, &attr, &error);
        if (!m_pa) {
            std::fprintf(stderr, "cannot record %s: %s\n", source.c_str(), pa_strerror(error));
            std::exit(1);
        }
        m_thread = std::thread([this] { run(); });
    }
    ~Listener() {
        m_stop = true;
        m_thread.join();
        pa_simple_free(m_pa);
    }
    bool loudSince(Clock::time_point after, Clock::time_point* at) {
        std::lock_guard lock(m_mutex);
        if (m_lastLoud > after && m_firstLoud > after) {
            *at = m_firstLoud;
            return true;
        }
        return false;
    }
    // Quiet for `ms` up to now.
    bool quietFor(double ms) {
        std::lock_guard lock(m_mutex);
        return msSince(m_lastLoud, Clock::now()) > ms;
    }

private:
    void run() {
        std::vector<int16_t> chunk(64);
        while (!m_stop) {
            int error = 0;
            if (pa_simple_read(m_pa, chunk.data(), chunk.size() * 2, &error) < 0)
                return;
            const Clock::time_point read = Clock::now();
            const pa_usec_t latency = pa_simple_get_latency(m_pa, &error);
            std::lock_guard lock(m_mutex);
            for (size_t i = 0; i < chunk.size(); ++i) {
                if (std::abs(int{chunk[i]}) <= loud)
                    continue;
                const auto at = read - std::chrono::microseconds(latency) -
                                std::chrono::microseconds((chunk.size() - 1 - i) * 1000000 / rate);
                // A new sound: loud after at least 50 ms of quiet.
                if (msSince(m_lastLoud, at) > 50)
                    m_firstLoud = at;
                m_lastLoud = at;
            }
        }
    }

    pa_simple* m_pa = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    Clock::time_point m_firstLoud{};
    Clock::time_point m_lastLoud{};
};

// A stream of silence into the sink at a short latency; click() puts 20 ms of tone in it.
class Speaker {
public:
    explicit Speaker(const std::string& sink) {
        pa_sample_spec format{PA_SAMPLE_S16LE, rate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = 128 * 2; // 3 ms
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(-1);
        int error = 0;
        m_pa = pa_simple_new(nullptr, "key-to-sound", PA_STREAM_PLAYBACK, sink.c_str(), "floor",
                             &format, nullptr, &attr, &error);
        if (!m_pa) {
            std::fprintf(stderr, "cannot play to %s: %s\n", sink.c_str(), pa_strerror(error));
            std::exit(1);
        }
        m_thread = std::thread([this] { run(); });
    }
    ~Speaker() {
        m_stop = true;
        m_thread.join();
        pa_simple_free(m_pa);
    }
    void click() { m_click = true; }

private:
    void run() {
        std::vector<int16_t> chunk(64);
        int clickLeft = 0;
        int phase = 0;
        while (!m_stop) {
            if (m_click.exchange(false))
                clickLeft = rate / 50;
            for (auto& s : chunk) {
                s = clickLeft > 0 ? static_cast<int16_t>(16000 * std::sin(phase++ * 0.0627)) : 0;
                clickLeft = std::max(0, clickLeft - 1);
            }
            int error = 0;
            if (pa_simple_write(m_pa, chunk.data(), chunk.size() * 2, &error) < 0)
                return;
        }
    }

    pa_simple* m_pa = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_click{false};
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Waits up to 3 s for the sound started at `t0`; returns its latency in ms, or -1.
double await(Listener& listener, Clock::time_point t0) {
    Clock::time_point at;
    while (msSince(t0, Clock::now()) < 3000) {
        if (listener.loudSince(t0, &at))
            return msSince(t0, at);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SINK SHOTS\n", argv[0]);
        return 2;
    }
    const std::string sink = argv[1];
    const int shots = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const KeyCode space = XKeysymToKeycode(display, XK_space);
    Speaker speaker(sink);
    Listener listener(sink + ".monitor");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The measuring streams' own first sound is late (the record stream settles its latency):
    // one click of our own first, not counted, so that the game's first shot meets them warm.
    for (int i = 0; i < 2; ++i) {
        while (!listener.quietFor(300))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const Clock::time_point clicked = Clock::now();
        speaker.click();
        await(listener, clicked);
    }

    std::vector<double> game, floor;
    int unheard = 0;
    double firstShot = -1; // -1: not heard
    for (int i = 0; i < shots; ++i) {
        while (!listener.quietFor(300))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Timed from just before the press: the game may play before this program runs again
        // after XSync, so this includes the round trip to the X server (an upper bound).
        const Clock::time_point sent = Clock::now();
        XTestFakeKeyEvent(display, space, True, CurrentTime);
        XSync(display, False);
        XTestFakeKeyEvent(display, space, False, CurrentTime);
        XSync(display, False);
        const double key = await(listener, sent);

        while (!listener.quietFor(300))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const Clock::time_point clicked = Clock::now();
        speaker.click();
        const double own = await(listener, clicked);
        std::printf("shot %2d: key to sound %6.1f ms, floor %6.1f ms\n", i + 1, key, own);
        if (i == 0)
            firstShot = key;
        // A shot not heard within 3 s is counted apart, not in the figures.
        if (key < 0)
            ++unheard;
        else
            game.push_back(key);
        if (own >= 0)
            floor.push_back(own);
    }
    if (game.empty() || floor.empty()) {
        std::fprintf(stderr, "no sound heard\n");
        return 1;
    }
    const double g = median(game), f = median(floor);
    std::printf("key to sound: median %.1f ms (first shot %.1f ms, min %.1f, max %.1f, %d of %d "
                "not heard); floor median %.1f ms; game less floor %.1f ms\n",
                g, firstShot, *std::min_element(game.begin(), game.end()),
                *std::max_element(game.begin(), game.end()), unheard, shots, f, g - f);
    return 0;
}
