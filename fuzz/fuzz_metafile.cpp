// Feeds raw bytes to the metafile reader's drawing: the header, libwmf or libemf2svg, Qt SVG.
// Built twice, once for WMF and once for EMF (METAFILE_KIND); other inputs return at once.
#include "packfiles/metafile_header.h"
#include "packfiles/metafile_render.h"
#include "runtime/run_time_error.h"

#include <QGuiApplication>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    QImageReader::setAllocationLimit(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (dustmire::metafileKind(bytes.left(64)) != dustmire::MetafileKind::METAFILE_KIND)
        return 0;
    try {
        // Large frames only cost time here: the budget that refuses them is tested elsewhere.
        const dustmire::MetafileFrame frame = dustmire::readMetafileFrame(bytes, "sheet");
        if (qint64(frame.pixels.width()) * frame.pixels.height() > 512 * 512)
            return 0;
        const QImage image = dustmire::renderMetafile(bytes, QStringLiteral("sheet"));
        check(image.size() == frame.pixels && image.format() == QImage::Format_RGB32);
    } catch (const dustmire::RunTimeError& error) {
        check(error.number() == dustmire::ErrorNumber::InvalidPicture);
        check(error.place().file == QStringLiteral("sheet"));
        check(!error.detail().isEmpty());
    }
    return 0;
}
