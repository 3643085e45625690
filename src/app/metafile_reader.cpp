// dustmire-metafile: the game's metafile reader. Reads a WMF or EMF on standard input and writes
// its pixels on standard output: width and height (32 bits each, little-endian), then the rows
// of RGB32 pixels. On failure it writes the reason on standard error and exits with 2. The game
// runs it as a child process with a time and memory limit (pixels/metafile_child.h).
#include "packfiles/metafile_header.h"
#include "packfiles/metafile_render.h"
#include "pixels/picture_budget.h"
#include "runtime/run_time_error.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QtEndian>

#include <cstdio>

#ifdef DUSTMIRE_SANITIZED
// The reader lives for one picture; what the drawing libraries leave allocated goes with it.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

int main(int argc, char** argv) {
    // Text needs fonts, and fonts need an application; this one never shows a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QImageReader::setAllocationLimit(dustmire::pictureBudgetMegabytes);

    QFile input;
    QFile output;
    if (!input.open(stdin, QIODevice::ReadOnly) || !output.open(stdout, QIODevice::WriteOnly))
        return 2;
    const QByteArray bytes = input.read(dustmire::maxMetafileBytes + 1);
    try {
        if (bytes.size() > dustmire::maxMetafileBytes)
            throw dustmire::RunTimeError(dustmire::ErrorNumber::InvalidPicture, {},
                                         QStringLiteral("the metafile is too large"));
        const QImage image = dustmire::renderMetafile(bytes, QStringLiteral("metafile"));
        char head[8];
        qToLittleEndian<quint32>(quint32(image.width()), head);
        qToLittleEndian<quint32>(quint32(image.height()), head + 4);
        output.write(head, 8);
        output.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        output.flush();
        return 0;
    } catch (const dustmire::RunTimeError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.detail()));
        return 2;
    }
}
