// The pack named on the command line: a pack folder, or the catalogue file inside one.
#include "runtime/pack_folder.h"

#include "runtime/data_folder.h"
#include "runtime/run_time_error.h"

#include <QDir>
#include <QFileInfo>

namespace dustmire {

namespace {

const QString catalogueName = QStringLiteral("Vop_main.ini");

bool isCatalogueName(const QString& name) {
    return name.compare(catalogueName, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void packNotFound(const QString& pack, const QString& why) {
    throw RunTimeError(ErrorNumber::FileNotFound, {namedFile(pack)}, why);
}

} // namespace

QString packFolder(const QString& pack) {
    const QFileInfo info(pack);
    if (pack.isEmpty() || (!info.exists() && !info.isSymLink()))
        packNotFound(pack, QStringLiteral("no such file or folder"));
    if (info.isDir()) {
        // Any entry counts, whatever it is (a file, a folder, a dangling link): the game opens
        // it and says what is wrong with it, rather than pretending the pack has no catalogue.
        if (!holdsCatalogue(info.absoluteFilePath()))
            packNotFound(pack, QStringLiteral("this folder holds no %1").arg(catalogueName));
        return QDir::cleanPath(info.absoluteFilePath());
    }
    if (isCatalogueName(info.fileName()))
        return QDir::cleanPath(info.absolutePath());
    // A link to a pack's catalogue, under a name of its own, opens that pack.
    const QFileInfo target(info.canonicalFilePath());
    if (info.isSymLink() && target.exists() && isCatalogueName(target.fileName()))
        return target.absolutePath();
    packNotFound(pack, QStringLiteral("neither a pack folder nor its %1").arg(catalogueName));
}

QString enterPack(const QString& pack) {
    const QString folder = packFolder(pack);
    if (!QDir::setCurrent(folder))
        packNotFound(pack, QStringLiteral("cannot enter the folder %1").arg(folder));
    return QDir::currentPath();
}

} // namespace dustmire
