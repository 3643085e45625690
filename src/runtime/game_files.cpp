// Opening the files that the game's data name, as the original platform would find them.
#include "runtime/game_files.h"

#include "runtime/run_time_error.h"

#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dustmire {

namespace {

[[noreturn]] void notFound(const QString& name, const QString& detail = {}) {
    throw RunTimeError(ErrorNumber::FileNotFound, {namedFile(name)}, detail);
}

bool entryExists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// What a path names when it is no ordinary file, or an empty string when it is one.
QString whyNoFile(const struct stat& info) {
    if (S_ISREG(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("it is a folder");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("it is a named pipe");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("it is a device");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("it is a socket");
    return QStringLiteral("it is no ordinary file");
}

QString whyNoFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) == 0)
        return whyNoFile(info);
    struct stat link {};
    if (::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode))
        return QStringLiteral("it is a link to nothing");
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The path with '.' and '..' taken off, as folder names from `base`: the folder it starts
// from (the current one, or the root), moved up by any '..' that leads out of it.
QStringList plainParts(const QStringList& parts, QString& base) {
    QStringList plain;
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!plain.isEmpty())
                plain.removeLast();
            else
                base = QDir::cleanPath(base + QStringLiteral("/.."));
            continue;
        }
        plain << part;
    }
    return plain;
}

// Whether a folder entry's name, as the system gives it, can equal `name` but for letter case.
// Where both hold only ASCII this is the answer; anything else is left to a full comparison.
// Skipping the decoding of each name keeps a folder of 100 000 files quick to search.
bool mayMatch(const char* entry, const QString& name) {
    const char16_t* wanted = reinterpret_cast<const char16_t*>(name.utf16());
    const qsizetype size = name.size();
    qsizetype i = 0;
    for (; entry[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(entry[i]);
        if (i >= size)
            return false; // every byte so far was one character: the entry is longer
        if (byte >= 0x80 || wanted[i] >= 0x80)
            return true;
        const auto fold = [](char16_t c) {
            return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        };
        if (fold(byte) != fold(wanted[i]))
            return false;
    }
    return i == size;
}

} // namespace

QStringList entriesNamedLike(const QString& folder, const QString& name) {
    QStringList matches;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return matches;
    const QByteArray exact = QFile::encodeName(name);
    while (const dirent* entry = ::readdir(dir)) {
        const char* entryName = entry->d_name;
        if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0)
            continue;
        if (exact == entryName) {
            matches << name;
            continue;
        }
        if (!mayMatch(entryName, name))
            continue;
        const QString decoded = QFile::decodeName(entryName);
        if (decoded.compare(name, Qt::CaseInsensitive) == 0)
            matches << decoded;
    }
    ::closedir(dir);
    return matches;
}

QString resolveGameFile(const QString& name) {
    if (name.isEmpty())
        notFound(name, QStringLiteral("the path is empty"));
    if (name.contains(QChar(u'\0')))
        notFound(name, QStringLiteral("the path holds a NUL character"));
    if (name.size() > maxPathLength) {
        notFound(name, QStringLiteral("the path is %1 characters long, more than %2")
                           .arg(name.size())
                           .arg(maxPathLength));
    }
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));

    // A drive letter names a disk this system does not have.
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    if (driveLetter.match(path).hasMatch())
        notFound(name, QStringLiteral("no such drive"));

    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() > maxPathParts) {
        notFound(name, QStringLiteral("the path has %1 parts, more than %2")
                           .arg(parts.size())
                           .arg(maxPathParts));
    }

    // A leading '/' starts at the root (and never at one of Qt's ':' resources).
    QString found = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QDir::currentPath();
    const QStringList plain = plainParts(parts, found);
    if (plain.isEmpty())
        notFound(name, QStringLiteral("it is a folder"));

    // One folder name at a time; each step goes one folder deeper, so no folder is listed twice.
    for (const QString& part : plain) {
        const QString exact =
            found + (found.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
        if (entryExists(exact)) {
            found = exact;
            continue;
        }
        const QStringList variants = entriesNamedLike(found, part);
        if (variants.isEmpty())
            notFound(name);
        if (variants.size() > 1) {
            notFound(name, QStringLiteral("%1 names differ only in letter case: %2")
                               .arg(variants.size())
                               .arg(variants.join(QStringLiteral(", "))));
        }
        found = QDir(found).filePath(variants.front());
    }
    // Only an ordinary file will do: not a folder, a device or a pipe.
    const QString why = whyNoFile(found);
    if (!why.isEmpty())
        notFound(name, why);
    return found;
}

std::unique_ptr<QFile> openGameFile(const QString& name) {
    const QString path = resolveGameFile(name);
    // Opened without waiting, so that a pipe put in the file's place since it was found
    // cannot hold the game; what was opened must itself be an ordinary file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        notFound(name, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        notFound(name, QStringLiteral("it is no ordinary file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        notFound(name, file->errorString());
    }
    return file;
}

} // namespace dustmire
