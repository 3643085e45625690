// Opening the files that the game's data name, as the original platform would find them.
#include "runtime/game_files.h"

#include "runtime/run_time_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace dustmire {

namespace {

[[noreturn]] void notFound(const QString& name, const QString& detail = {}) {
    throw RunTimeError(ErrorNumber::FileNotFound, {name}, detail);
}

// The entries of a folder whose names equal `part` but for letter case.
QStringList caseVariants(const QString& folder, const QString& part) {
    QStringList matches;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(part, Qt::CaseInsensitive) == 0)
            matches << entry;
    }
    return matches;
}

} // namespace

QString resolveGameFile(const QString& name) {
    if (name.isEmpty() || name.contains(QChar(u'\0')))
        notFound(name);
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));

    // A drive letter names a disk this system does not have.
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    if (driveLetter.match(path).hasMatch())
        notFound(name, QStringLiteral("no such drive"));

    // Tested by hand: Qt would take a leading ':' for one of its built-in resources.
    if (path.startsWith(QLatin1Char('/'))) {
        const QFileInfo info(path);
        if (!info.isFile())
            notFound(name);
        return info.absoluteFilePath();
    }

    // Relative to the current folder, one component at a time.
    QString found = QDir::currentPath();
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            found += QLatin1Char('/') + part;
            continue;
        }
        const QString exact = found + QLatin1Char('/') + part;
        if (QFileInfo::exists(exact)) {
            found = exact;
            continue;
        }
        const QStringList variants = caseVariants(found, part);
        if (variants.isEmpty())
            notFound(name);
        if (variants.size() > 1) {
            notFound(name, QStringLiteral("%1 names differ only in letter case: %2")
                               .arg(variants.size())
                               .arg(variants.join(QStringLiteral(", "))));
        }
        found += QLatin1Char('/') + variants.front();
    }
    // Only an ordinary file will do: not a folder, a device or a pipe.
    if (!QFileInfo(found).isFile())
        notFound(name);
    return QDir::cleanPath(found);
}

QByteArray readGameFile(const QString& name) {
    QFile file(resolveGameFile(name));
    if (!file.open(QIODevice::ReadOnly))
        notFound(name, file.errorString());
    return file.readAll();
}

} // namespace dustmire
