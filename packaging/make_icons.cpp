// Writes the game icon into a hicolor icon theme tree at 32, 64, 128 and 256 pixels.
#include "assets/assets.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: dustmire-icons OUTPUT_DIR ICON_NAME\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QImage icon = dustmire::assets::gameIcon();
    for (int size : {32, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
        QDir().mkpath(folder);
        // Whole-number factors with nearest-neighbour scaling keep the pixel art sharp.
        const QImage scaled =
            icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!scaled.save(QStringLiteral("%1/%2.png").arg(folder, name), "PNG")) {
            std::fprintf(stderr, "dustmire-icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
