// Opening the files that the game's data name, as the original platform would find them.
#include "packfiles/game_files.h"

#include "runtime/file_names.h"
#include "runtime/run_time_error.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace dustmire {

namespace {

[[noreturn]] void notFound(const QString& name, const QString& detail = {}) {
    throw RunTimeError(ErrorNumber::FileNotFound, {namedFile(name)}, detail);
}

// An empty path is the current folder.
const char* systemPath(const QByteArray& native) {
    return native.isEmpty() ? "." : native.constData();
}

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    if (folder.isEmpty())
        return name;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool entryExists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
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

QString whyNoFile(const QByteArray& native) {
    struct stat info {};
    if (::stat(native.constData(), &info) == 0)
        return whyNoFile(info);
    struct stat link {};
    if (::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode))
        return QStringLiteral("it is a link to nothing");
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The path with '.' and '..' taken off, as folder names below the folder it starts from;
// `up` counts the '..' that lead out of that folder.
QStringList plainParts(const QStringList& parts, int& up) {
    QStringList plain;
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!plain.isEmpty())
                plain.removeLast();
            else
                ++up;
            continue;
        }
        plain << part;
    }
    return plain;
}

QString listed(const std::vector<MatchingEntry>& entries) {
    QStringList names;
    bool codePages = false;
    for (const MatchingEntry& entry : entries) {
        names << (entry.codePage == 0
                      ? entry.decoded
                      : QStringLiteral("%1 (code page %2)").arg(entry.decoded).arg(entry.codePage));
        codePages = codePages || entry.codePage != 0;
    }
    return QStringLiteral("%1 names differ only in %2: %3")
        .arg(entries.size())
        .arg(codePages ? QStringLiteral("letter case or code page") : QStringLiteral("letter case"))
        .arg(names.join(QStringLiteral(", ")));
}

} // namespace

std::vector<MatchingEntry> entriesNamedLike(const QByteArray& folder, const QString& name) {
    return entriesNamedLike(folder, name, QString());
}

std::vector<MatchingEntry> entriesNamedLike(const QByteArray& folder, const QString& name,
                                            const QString& trimmed) {
    std::vector<MatchingEntry> named;
    std::vector<MatchingEntry> trimmedNamed;
    DIR* dir = ::opendir(systemPath(folder));
    if (!dir)
        return named;
    const NameMatcher matcher(name);
    const std::optional<NameMatcher> trimmedMatcher =
        trimmed.isEmpty() ? std::nullopt : std::optional<NameMatcher>(trimmed);
    const auto keep = [](std::vector<MatchingEntry>& into, const char* entryName, NameMatch match) {
        into.push_back({QByteArray(entryName), std::move(match.decoded),
                        match.kind == NameMatch::Exact, match.codePage});
    };
    while (const dirent* entry = ::readdir(dir)) {
        const char* entryName = entry->d_name;
        if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0)
            continue;
        NameMatch match = matcher.match(entryName);
        if (match.kind != NameMatch::None) {
            keep(named, entryName, std::move(match));
        } else if (trimmedMatcher) {
            match = trimmedMatcher->match(entryName);
            if (match.kind != NameMatch::None)
                keep(trimmedNamed, entryName, std::move(match));
        }
    }
    ::closedir(dir);
    // The name as given comes before the name trimmed.
    return named.empty() ? trimmedNamed : named;
}

QString platformName(const QString& part, bool last) {
    qsizetype end = part.size();
    if (last) {
        while (end > 0 && (part[end - 1] == QLatin1Char('.') || part[end - 1] == QLatin1Char(' ')))
            --end;
    } else if (end > 0 && part[end - 1] == QLatin1Char('.')) {
        --end;
    }
    const QString name = part.left(end);
    // Nothing left, or only a folder's own name for itself or its parent: no entry is meant.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

GameFilePath resolveGameFile(const QString& name) {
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
    int up = 0;
    const QStringList plain = plainParts(parts, up);
    if (plain.isEmpty())
        notFound(name, QStringLiteral("it is a folder"));

    // A leading '/' starts at the root (and never at one of Qt's ':' resources); anything else
    // at the current folder, by its bytes: its own name may be no UTF-8 either.
    GameFilePath found{name, {}, {}};
    if (path.startsWith(QLatin1Char('/'))) {
        found.native = "/";
        found.readable = QStringLiteral("/");
    } else {
        found.readable = readableCurrentFolder();
        for (int i = 0; i < up; ++i) {
            found.native = joined(found.native, "..");
            found.readable = QDir::cleanPath(found.readable + QStringLiteral("/.."));
        }
    }

    // One folder name at a time; each step goes one folder deeper, so no folder is listed twice.
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QString& part = plain[i];
        const QByteArray exact = joined(found.native, part.toUtf8());
        QString shown = part;
        if (entryExists(exact)) {
            found.native = exact;
        } else {
            // Where no entry has the name as given, the name as the data's platform would have
            // opened it: packs written there carry trailing dots and spaces nobody saw.
            const QString trimmed = platformName(part, i == plain.size() - 1);
            std::vector<MatchingEntry> entries =
                entriesNamedLike(found.native, part, trimmed == part ? QString() : trimmed);
            // The same letters come before another letter case.
            if (std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.exact; }))
                std::erase_if(entries, [](const auto& e) { return !e.exact; });
            if (entries.empty())
                notFound(name);
            if (entries.size() > 1)
                notFound(name, listed(entries));
            found.native = joined(found.native, entries.front().native);
            shown = entries.front().decoded;
        }
        found.readable +=
            (found.readable.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + shown;
    }
    // Only an ordinary file will do: not a folder, a device or a pipe.
    const QString why = whyNoFile(found.native);
    if (!why.isEmpty())
        notFound(name, why);
    return found;
}

std::optional<FileStamp> gameFileStamp(const QString& name) {
    try {
        const GameFilePath found = resolveGameFile(name);
        struct stat info {};
        if (::stat(found.native.constData(), &info) != 0)
            return std::nullopt;
        return FileStamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                         qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec)};
    } catch (const RunTimeError&) {
        return std::nullopt;
    }
}

std::unique_ptr<QFile> openGameFile(const QString& name) {
    return openGameFile(resolveGameFile(name));
}

std::unique_ptr<QFile> openGameFile(const GameFilePath& found) {
    // Opened by its bytes and without waiting, so that a pipe put in the file's place since it
    // was found cannot hold the game; what was opened must itself be an ordinary file.
    const int fd = ::open(found.native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        notFound(found.name, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        notFound(found.name, QStringLiteral("it is no ordinary file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        notFound(found.name, file->errorString());
    }
    return file;
}

} // namespace dustmire
