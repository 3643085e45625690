// Handing a picture's rows from its decoder to another thread.
#include "pixels/decoded_rows.h"

#include <climits>
#include <utility>

namespace dustmire {

void DecodedRows::begin(const QImage& picture) {
    const std::lock_guard lock(m_mutex);
    // A view of the same memory, sharing nothing with the decoder's image: the decoder's writes
    // never make its image copy itself away from the view.
    m_view = QImage(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                    picture.format());
    m_begun = true;
    m_changed.notify_all();
}

void DecodedRows::rowsDone(int rows) {
    m_done.store(rows);
    if (rows >= m_wanted.load()) {
        // Taken so that a reader between its check and its wait is not missed.
        const std::lock_guard lock(m_mutex);
        m_wanted.store(INT_MAX);
        m_changed.notify_all();
    }
    if (m_hasSettled && m_pause)
        m_pause();
}

void DecodedRows::settle() {
    m_hasSettled = true;
    if (m_settled)
        std::exchange(m_settled, nullptr)();
}

void DecodedRows::end() {
    std::unique_lock lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_reading; });
}

bool DecodedRows::complete() const {
    return m_begun && m_done.load() >= m_view.height();
}

QImage DecodedRows::waitForPicture() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_begun || m_ended; });
    if (!m_begun || (m_ended && !complete()))
        return QImage();
    return m_view;
}

bool DecodedRows::waitForRows(int rows) {
    std::unique_lock lock(m_mutex);
    m_reading = false;
    m_changed.notify_all(); // an ending decoder waits for this
    m_wanted.store(rows);
    m_changed.wait(lock, [&] { return m_done.load() >= rows || m_ended; });
    m_wanted.store(INT_MAX);
    // Once the decoder has failed its picture may be gone; once it has made every row, the
    // picture is its caller's, kept while this reader reads.
    if (m_done.load() < rows || (m_ended && !complete()))
        return false;
    m_reading = true;
    return true;
}

void DecodedRows::stopReading() {
    const std::lock_guard lock(m_mutex);
    m_reading = false;
    m_changed.notify_all();
}

} // namespace dustmire
