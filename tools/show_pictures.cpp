// dustmire-pictures: writes every built-in picture into a folder twice: its pixels, as the build
// does to make the game's resources, and a PNG to look at.
#include "assets/built_in.h"
#include "assets/built_in_pixels.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QString>

#include <cstdio>

// Takes exactly one argument, the output folder; returns 2 on wrong usage, 1 if the folder cannot
// be made or any file fails, otherwise 0.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: dustmire-pictures FOLDER\n");
        return 2;
    }
    const QDir folder(args[1]);
    // mkpath creates the folder and any missing parents, and also succeeds when it already exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args[1]));
        return 1;
    }
    using namespace dustmire::assets;
    // Failures only clear this flag, so every picture is still attempted after one fails.
    bool ok = true;
    for (int i = 0; i < builtInCount; ++i) {
        const auto picture = static_cast<BuiltIn>(i);
        const QImage painted = paintBuiltIn(picture);
        const QString path = folder.filePath(builtInFileName(picture));
        if (!painted.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok = false;
        }
        const QString pixelsPath = folder.filePath(builtInResourceName(picture));
        // The pixels come from the same painted image as the PNG, so both files show one painting.
        const QByteArray pixels = builtInPixelsOf(painted);
        QSaveFile pixelsFile(pixelsPath);
        // An empty result counts as a failure; QSaveFile replaces the target only on a successful
        // commit.
        if (pixels.isEmpty() || !pixelsFile.open(QIODevice::WriteOnly) ||
            pixelsFile.write(pixels) != pixels.size() || !pixelsFile.commit()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(pixelsPath));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
