// Feeds raw bytes to the last step of the metafile reader's drawing, as it runs there: the SVG
// the drawing libraries wrote is cleaned, then Qt SVG draws what is left onto a sheet within
// the picture budget. The seeds are the libraries' own output for the metafile corpora.
#include "packfiles/metafile_svg.h"
#include "pixels/picture_budget.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// What comes out must read as XML again, hold no picture but an embedded one and no reference
// to anything outside itself.
void checkClean(const QByteArray& svg) {
    QXmlStreamReader reader(svg);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            const QString value = attribute.value().toString();
            if (attribute.qualifiedName().endsWith(QLatin1String("href")))
                check(value.startsWith(QLatin1String("data:image/")) ||
                      value.startsWith(QLatin1Char('#')));
            check(!value.contains(QLatin1String("url(/")) &&
                  !value.contains(QLatin1String("file:")));
        }
    }
    check(!reader.hasError());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    QImageReader::setAllocationLimit(dustmire::pictureBudgetMegabytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const dustmire::CleanSvg clean = dustmire::cleanMetafileSvg(bytes);
    check(clean.svg.isEmpty() != clean.why.isEmpty());
    if (clean.svg.isEmpty())
        return 0;
    checkClean(clean.svg);
    QSvgRenderer renderer(clean.svg);
    // A sheet of the reader's usual size; large ones only cost time here.
    QImage image(QSize(256, 128), QImage::Format_RGB32);
    image.fill(0xff000000u);
    QPainter painter(&image);
    if (renderer.isValid())
        renderer.render(&painter, QRectF(0, 0, 256, 128));
    painter.end();
    return 0;
}
