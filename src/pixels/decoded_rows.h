// A picture's rows handed from its decoder to another thread as they are made, so that work on
// the finished rows (a sprite sheet's runs) runs beside the decoding instead of after it.
#pragma once

#include <QImage>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace dustmire {

// The decoder tells where the picture's pixels are and how many rows from the top are final;
// one reader on another thread waits for the rows it needs and reads only those. The pixels stay
// put until the decoder has ended, and the decoder ends (even by an error) only once the reader
// is not reading: a reader never reads memory the decoder has freed.
class DecodedRows {
public:
    DecodedRows() = default;
    DecodedRows(const DecodedRows&) = delete;
    DecodedRows& operator=(const DecodedRows&) = delete;

    // The decoder, before it writes the first row: the picture it writes into, of its final size
    // and format, whose memory stays put until end().
    void begin(const QImage& picture);
    // The decoder: rows [0, rows) are final. Cheap: it wakes the reader only when it waits for
    // these rows. Once settled, runs the pause given to betweenRows.
    void rowsDone(int rows);
    // The decoder, once nothing is left that can fail: every row will be made. Runs the handler
    // given to whenSettled, on the decoder's thread, before the rows are made.
    void settle();
    // The decoder, once it has made every row or failed: no row comes any more. Waits until the
    // reader is not reading. Called again, or without begin(), it only wakes the reader.
    void end();

    // Before the decoding: what to do when the decoder settles (say, go on with the picture's size
    // while its rows are made). A decoder that never settles makes every row before it ends, or
    // fails.
    void whenSettled(std::function<void()> handler) { m_settled = std::move(handler); }
    // Before the decoding: what the decoder does after each row it makes once it has settled, on
    // its thread (the reader's owner may hold it there until the rows are wanted).
    void betweenRows(std::function<void()> pause) { m_pause = std::move(pause); }

    // The reader: waits until the decoder has begun (a read-only view of its pixels) or has
    // ended without beginning (a null image: this decoder tells no rows).
    QImage waitForPicture();
    // The reader: waits until rows [0, rows) are final, and then reads them until its next call;
    // false when the decoding failed (ended before every row was made), and the reader must
    // then read no more. Once every row is made the picture belongs to the decoder's caller, who
    // keeps it until the reader has stopped.
    bool waitForRows(int rows);
    // The reader: it reads no more.
    void stopReading();

private:
    bool complete() const; // every row made; with the mutex held

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<int> m_done{0};
    std::atomic<int> m_wanted{INT_MAX}; // the rows the reader waits for; none: past any
    QImage m_view;
    bool m_begun = false;
    bool m_ended = false;
    bool m_reading = false;
    std::function<void()> m_settled;
    std::function<void()> m_pause;
    bool m_hasSettled = false; // the decoder's own: set and read on its thread
};

} // namespace dustmire
