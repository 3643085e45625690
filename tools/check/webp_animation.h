// Writes an animated WebP picture, lossless, frame by frame: browsers and most image viewers
// play it, and it keeps every colour and every frame's time to the millisecond.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

struct WebPAnimEncoder;

namespace dustmire {

class WebpAnimation {
public:
    explicit WebpAnimation(QSize size);
    ~WebpAnimation();
    WebpAnimation(const WebpAnimation&) = delete;
    WebpAnimation& operator=(const WebpAnimation&) = delete;

    // Adds a frame of the animation's size shown from `startMs` (later than the frame before)
    // until the next. Returns false when the encoder fails.
    bool add(const QImage& frame, int startMs);
    // The file's bytes, the last frame ending at `endMs`; empty when the encoder failed.
    QByteArray finish(int endMs);

private:
    QSize m_size;
    WebPAnimEncoder* m_encoder = nullptr;
    bool m_failed = false;
};

} // namespace dustmire
