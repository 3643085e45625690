// dustmire-pictures: writes every built-in picture as a PNG into a folder, to look at them.
#include "assets/assets.h"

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
    bool ok = arenaBackground().save(folder.filePath(QStringLiteral("arena.png")));
    ok = playerSheet().save(folder.filePath(QStringLiteral("player.png"))) && ok;
    for (int i = 0; i < 6; ++i)
        ok = weaponPicture(i).save(folder.filePath(QStringLiteral("weapon%1.png").arg(i))) && ok;
    ok = screenPanel().save(folder.filePath(QStringLiteral("panel.png"))) && ok;
    ok = closeCross().save(folder.filePath(QStringLiteral("cross.png"))) && ok;
    ok = gameIcon().save(folder.filePath(QStringLiteral("icon.png"))) && ok;
    return ok ? 0 : 1;
}
