// dustmire-pictures: writes every built-in picture as a PNG into a folder, as the build does to
// make the game's resources, and to look at them.
#include "assets/built_in.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: dustmire-pictures FOLDER\n");
        return 2;
    }
    const QDir folder(args[1]);
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args[1]));
        return 1;
    }
    using namespace dustmire::assets;
    bool ok = true;
    for (int i = 0; i < builtInCount; ++i) {
        const auto picture = static_cast<BuiltIn>(i);
        const QString path = folder.filePath(builtInFileName(picture));
        // Stored without compression: the game decodes them about three times faster, and
        // most of them are textures that deflate would shrink little.
        if (!paintBuiltIn(picture).save(path, "PNG", 100)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
