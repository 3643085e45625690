// The bundled opponent pack: the catalogue, three opponents with their data files and sprite
// sheets in three picture formats, and the two sounds.
#include "pack.h"

#include "creature.h"
#include "picture_files.h"
#include "sounds.h"

#include "runtime/cp1251.h"
#include "runtime/game_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dustmire::pack {

namespace {

enum class SheetFormat { Bitmap8, Bitmap24, Png };

struct Opponent {
    QString name;
    QString dataFile;
    QString sheetFile; // under monsters/
    SheetFormat format;
    int width;
    int height;
    int speed;
    int frames;
    int health;
    CreaturePainter paint;
};

QList<Opponent> opponents() {
    return {
        {QStringLiteral("Зубастик"), QStringLiteral("zubastik.txt"), QStringLiteral("zubastik.bmp"),
         SheetFormat::Bitmap8, 56, 44, 35, 6, 60, paintCrawler},
        {QStringLiteral("Чужой"), QStringLiteral("alien.txt"), QStringLiteral("alien.bmp"),
         SheetFormat::Bitmap24, 64, 84, 70, 4, 120, paintAlien},
        {QStringLiteral("Мутант, ногоед"), QStringLiteral("mutant.txt"),
         QStringLiteral("mutant.png"), SheetFormat::Png, 120, 110, 120, 4, 300, paintMutant},
    };
}

// The catalogue as a modder would write it: names in quotes where they hold a comma (and on the
// first line, to show that quotes may be used anywhere), Windows line ends.
QByteArray catalogue(const QList<Opponent>& list) {
    QString text;
    for (int i = 0; i < list.size(); ++i) {
        const Opponent& o = list[i];
        const bool quoted = i == 0 || o.name.contains(QLatin1Char(','));
        text += quoted ? QStringLiteral("\"%1\",\"%2\"\r\n").arg(o.name, o.dataFile)
                       : QStringLiteral("%1,%2\r\n").arg(o.name, o.dataFile);
    }
    return encodeCp1251(text);
}

// Six items, each a label of exactly ten characters and its value.
QByteArray dataFile(const Opponent& o) {
    const QString text = QStringLiteral("Ширина   =%1\r\n"
                                        "Высота   =%2\r\n"
                                        "Скорость =%3\r\n"
                                        "Кадры    =%4\r\n"
                                        "Здоровье =%5\r\n"
                                        "Картинка =monsters\\%6\r\n")
                             .arg(o.width)
                             .arg(o.height)
                             .arg(o.speed)
                             .arg(o.frames)
                             .arg(o.health)
                             .arg(o.sheetFile);
    return encodeCp1251(text);
}

QByteArray sheetFile(const Opponent& o) {
    const QImage sheet =
        creatureSheet(QSize(o.width, o.height), o.frames, woundStages(o.health), o.paint);
    switch (o.format) {
    case SheetFormat::Bitmap8:
        return bitmap8(sheet);
    case SheetFormat::Bitmap24:
        return bitmap24(sheet);
    case SheetFormat::Png:
        return png(sheet);
    }
    return {};
}

} // namespace

QList<PackFile> packFiles() {
    const QList<Opponent> list = opponents();
    QList<PackFile> files;
    files.append({QString::fromLatin1(catalogueFileName), catalogue(list)});
    for (const Opponent& o : list) {
        files.append({o.dataFile, dataFile(o)});
        files.append({QStringLiteral("monsters/") + o.sheetFile, sheetFile(o)});
    }
    files.append({QString::fromLatin1(shotSoundFileName), wavFile(gunshot())});
    files.append({QString::fromLatin1(endSoundFileName), wavFile(grimEnding())});
    return files;
}

bool writePack(const QString& folder, QString* error) {
    const QDir root(folder);
    for (const PackFile& file : packFiles()) {
        const QString path = root.filePath(file.path);
        QFile out(path);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !out.open(QIODevice::WriteOnly) ||
            out.write(file.bytes) != file.bytes.size() || !out.flush()) {
            *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
            return false;
        }
    }
    return true;
}

} // namespace dustmire::pack
