// Finding the bundled opponent pack when the game is started away from any catalogue.
#include "packfiles/data_folder.h"

#include "packfiles/game_files.h"
#include "runtime/game_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace dustmire {

namespace {

QString canonical(const QString& folder) {
    const QString path = QFileInfo(folder).canonicalFilePath();
    return path.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : path;
}

} // namespace

bool holdsCatalogue(const QByteArray& folder) {
    const QByteArray name(catalogueFileName);
    // The exact name is found even in a folder that cannot be listed.
    struct stat info {};
    const QByteArray exact = folder.isEmpty() ? name : folder + '/' + name;
    if (::lstat(exact.constData(), &info) == 0)
        return true;
    return !entriesNamedLike(folder, QString::fromLatin1(name)).empty();
}

bool holdsCatalogue(const QString& folder) {
    return holdsCatalogue(QFile::encodeName(folder));
}

QStringList bundledPackFolders(const QString& executableFolder) {
    QStringList folders;
    if (canonical(executableFolder) == canonical(QStringLiteral(DUSTMIRE_BUILD_BIN_DIR)))
        folders << QStringLiteral(DUSTMIRE_SOURCE_DATA_DIR);
    folders << QStringLiteral(DUSTMIRE_INSTALLED_DATA_DIR);
    folders << QDir::cleanPath(
        QDir(executableFolder).absoluteFilePath(QStringLiteral("../share/dustmire")));
    return folders;
}

QString enterFirstPackFolder(const QStringList& folders) {
    for (const QString& folder : folders)
        if (holdsCatalogue(folder) && QDir::setCurrent(folder))
            return QDir::currentPath();
    return QString();
}

QString enterBundledPackWhenNoCatalogue(const QString& executableFolder) {
    // Looked for by bytes: the current folder's own name may be no UTF-8.
    if (holdsCatalogue(QByteArray()))
        return QString();
    return enterFirstPackFolder(bundledPackFolders(executableFolder));
}

} // namespace dustmire
