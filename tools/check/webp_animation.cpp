// The animated WebP writer, with libwebp's animation encoder.
#include "check/webp_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

namespace dustmire {

WebpAnimation::WebpAnimation(QSize size) : m_size(size) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) {
        m_failed = true;
        return;
    }
    options.anim_params.loop_count = 0; // for ever
    options.anim_params.bgcolor = 0xff000000;
    options.allow_mixed = 0;
    options.minimize_size = 0;
    // Each frame is stored as what changed since the one before: a film of a small figure
    // moving over a still arena stays small and fast to write.
    options.kmax = 0;
    m_encoder = WebPAnimEncoderNew(size.width(), size.height(), &options);
    m_failed = m_encoder == nullptr;
}

WebpAnimation::~WebpAnimation() {
    if (m_encoder != nullptr)
        WebPAnimEncoderDelete(m_encoder);
}

bool WebpAnimation::add(const QImage& frame, int startMs) {
    if (m_failed || frame.size() != m_size)
        return !(m_failed = true);
    const QImage pixels =
        frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32
            ? frame
            : frame.convertToFormat(QImage::Format_RGB32);
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture))
        return !(m_failed = true);
    config.lossless = 1;
    config.quality = 0; // effort: the film is mostly small changes
    config.method = 0;
    picture.use_argb = 1;
    picture.width = m_size.width();
    picture.height = m_size.height();
    // RGB32 is stored as blue, green, red and an unused byte on a little-endian machine.
    const bool imported =
        Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            ? WebPPictureImportBGRX(&picture, pixels.constBits(),
                                    static_cast<int>(pixels.bytesPerLine()))
            : WebPPictureImportRGBX(&picture,
                                    pixels.convertToFormat(QImage::Format_RGBX8888).constBits(),
                                    m_size.width() * 4);
    const bool added = imported && WebPAnimEncoderAdd(m_encoder, &picture, startMs, &config);
    WebPPictureFree(&picture);
    if (!added)
        m_failed = true;
    return added;
}

QByteArray WebpAnimation::finish(int endMs) {
    if (m_failed || !WebPAnimEncoderAdd(m_encoder, nullptr, endMs, nullptr))
        return {};
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(m_encoder, &data))
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes), static_cast<qsizetype>(data.size));
    WebPDataClear(&data);
    return bytes;
}

} // namespace dustmire
