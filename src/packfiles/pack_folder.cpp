// The pack named on the command line: a pack folder, or the catalogue file inside one.
#include "packfiles/pack_folder.h"

#include "packfiles/data_folder.h"
#include "runtime/file_names.h"
#include "runtime/game_rules.h"
#include "runtime/run_time_error.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace dustmire {

namespace {

const QString catalogueName = QString::fromLatin1(catalogueFileName);

// The last name of a path and the folder before it ("." when there is none).
QByteArray lastName(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

bool isCatalogueName(const QByteArray& name) {
    return QString::fromLatin1(name).compare(catalogueName, Qt::CaseInsensitive) == 0 &&
           name.size() == catalogueName.size();
}

[[noreturn]] void packNotFound(const QByteArray& pack, const QString& why) {
    throw RunTimeError(ErrorNumber::FileNotFound, {namedFile(readableName(pack))}, why);
}

// The folder to enter for `pack`, as the system takes it.
QByteArray packFolder(const QByteArray& pack) {
    struct stat link {};
    if (pack.isEmpty() || ::lstat(pack.constData(), &link) != 0)
        packNotFound(pack, QStringLiteral("no such file or folder"));
    struct stat info {};
    const bool reachable = ::stat(pack.constData(), &info) == 0;
    if (reachable && S_ISDIR(info.st_mode)) {
        // Any entry counts, whatever it is (a file, a folder, a dangling link): the game opens
        // it and says what is wrong with it, rather than pretending the pack has no catalogue.
        if (!holdsCatalogue(pack))
            packNotFound(pack, QStringLiteral("this folder holds no %1").arg(catalogueName));
        return pack;
    }
    if (isCatalogueName(lastName(pack)))
        return folderOf(pack);
    // A link to a pack's catalogue, under a name of its own, opens that pack.
    if (reachable && S_ISLNK(link.st_mode)) {
        char target[PATH_MAX];
        if (::realpath(pack.constData(), target) != nullptr) {
            const QByteArray resolved(target);
            if (isCatalogueName(lastName(resolved)))
                return folderOf(resolved);
        }
    }
    packNotFound(pack, QStringLiteral("neither a pack folder nor its %1").arg(catalogueName));
}

} // namespace

QString enterPack(const QByteArray& pack) {
    const QByteArray folder = packFolder(pack);
    if (::chdir(folder.constData()) != 0) {
        packNotFound(pack,
                     QStringLiteral("cannot enter the folder %1: %2")
                         .arg(readableName(folder), QString::fromLocal8Bit(std::strerror(errno))));
    }
    return readableCurrentFolder();
}

} // namespace dustmire
