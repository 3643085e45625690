// Checks an opponent pack with the game's own readers, going on after each problem it finds.
#include "check/pack_checker.h"

#include "fight/fight_overflows.h"
#include "packfiles/catalogue.h"
#include "packfiles/field_reader.h"
#include "packfiles/game_files.h"
#include "packfiles/opponent_file.h"
#include "packfiles/pictures.h"
#include "packfiles/wav_header.h"
#include "runtime/file_names.h"
#include "runtime/run_time_error.h"

#include <QDir>
#include <QFile>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace dustmire {

namespace {

const QString catalogueName = QStringLiteral("Vop_main.ini");

// The game stops at a run-time error; the checker takes its report instead and goes on.
QString describe(const RunTimeError& error) {
    QString text =
        QStringLiteral("error %1, %2").arg(static_cast<int>(error.number())).arg(error.message());
    if (!error.detail().isEmpty())
        text += QStringLiteral(" (") + error.detail() + QLatin1Char(')');
    return text;
}

// Makes the pack folder the current directory for as long as it lives, as the game runs in it.
// Both folders are held by their bytes (and the former one open), as their names may be no UTF-8.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const QByteArray& folder)
        : m_saved(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        m_ok = ::chdir(folder.constData()) == 0;
    }
    ~CurrentDirectory() {
        if (m_saved >= 0) {
            [[maybe_unused]] const int back = ::fchdir(m_saved);
            ::close(m_saved);
        }
    }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;
    bool ok() const { return m_ok; }

private:
    int m_saved;
    bool m_ok = false;
};

class Checker {
public:
    std::vector<PackProblem> run();

private:
    void add(QString file, int line, QString where, QString what, QString fix) {
        m_problems.push_back(
            {std::move(file), line, std::move(where), std::move(what), std::move(fix)});
    }
    std::vector<QString> readCatalogueRecords();
    void checkOpponent(int record, const QString& dataFile);
    void checkSheet(const QString& dataFile, const QString& picture, const OpponentData& data,
                    bool sizesValid);
    void checkSound(const QString& name);

    std::vector<PackProblem> m_problems;
};

// A field or line past the reader's limit stops the game with error 7, as it stops the checker.
bool isTooLong(const RunTimeError& error) {
    return error.number() == ErrorNumber::OutOfMemory;
}

const QString tooLongFix = QStringLiteral("shorten it: no name, path or line may be longer than "
                                          "%1 bytes, nor a run of blanks and blank lines")
                               .arg(FieldReader::maxStretch);

std::vector<QString> Checker::readCatalogueRecords() {
    std::vector<QString> paths;
    std::unique_ptr<QFile> file;
    try {
        file = openGameFile(catalogueName);
    } catch (const RunTimeError& error) {
        add(catalogueName, 0, {},
            QStringLiteral("the catalogue cannot be read: ") + describe(error),
            QStringLiteral("put a Vop_main.ini in the pack folder, one line per opponent: "
                           "name, comma, path of its data file"));
        return paths;
    }
    FieldReader reader(std::move(file), catalogueName);
    for (int record = 1;; ++record) {
        const QString where = QStringLiteral("record %1").arg(record);
        try {
            reader.readField();
        } catch (const RunTimeError& error) {
            if (isTooLong(error))
                add(catalogueName, error.place().line, where, describe(error), tooLongFix);
            else if (record == 1)
                add(catalogueName, 0, {}, QStringLiteral("the catalogue holds no opponent"),
                    QStringLiteral("add a line: name, comma, path of the opponent's data file"));
            else
                add(catalogueName, reader.line(), where,
                    QStringLiteral("the file ends inside this record"),
                    QStringLiteral("remove the stray text after the last record"));
            return paths;
        }
        const int nameLine = reader.line();
        QString path;
        try {
            path = reader.readField();
        } catch (const RunTimeError& error) {
            if (isTooLong(error))
                add(catalogueName, error.place().line, where, describe(error), tooLongFix);
            else
                add(catalogueName, nameLine, where,
                    QStringLiteral("a name without a data-file path"),
                    QStringLiteral("write a comma and the data file's path after the name"));
            return paths;
        }
        if (record > catalogueCapacity) {
            // Counted only so far: the game stops at the first record too many.
            constexpr int countedAtMost = 10000;
            int total = record;
            try {
                while (total < countedAtMost && !reader.atEnd()) {
                    reader.readField();
                    reader.readField();
                    ++total;
                }
            } catch (const RunTimeError&) {
            }
            const bool more = total >= countedAtMost && !reader.atEnd();
            add(catalogueName, nameLine, where,
                QStringLiteral("%1%2 records, more than the %3 the game can hold")
                    .arg(more ? QStringLiteral("more than ") : QString())
                    .arg(total)
                    .arg(catalogueCapacity),
                QStringLiteral("keep at most %1 opponents in the catalogue")
                    .arg(catalogueCapacity));
            return paths;
        }
        paths.push_back(path);
        bool atEnd = false;
        try {
            atEnd = reader.atEnd();
        } catch (const RunTimeError& error) {
            add(catalogueName, error.place().line, {}, describe(error), tooLongFix);
            return paths;
        }
        if (atEnd)
            return paths;
    }
}

void Checker::checkOpponent(int record, const QString& dataFile) {
    const QString recordText = QStringLiteral("record %1").arg(record);
    std::unique_ptr<QFile> file;
    try {
        file = openGameFile(dataFile);
    } catch (const RunTimeError& error) {
        add(catalogueName, 0, recordText,
            QStringLiteral("data file \"%1\" cannot be read: %2").arg(dataFile, describe(error)),
            QStringLiteral("fix the path in the catalogue or add the file"));
        return;
    }
    FieldReader reader(std::move(file), dataFile);
    static const char* const names[] = {"frame width", "frame height", "speed", "frame count",
                                        "health"};
    OpponentData data;
    int16* const targets[] = {&data.width, &data.height, &data.speed, &data.frames, &data.health};
    bool valid[5] = {};
    std::optional<QString> picture;
    for (int item = 1; item <= 6; ++item) {
        const QString where = QStringLiteral("item %1").arg(item);
        QString field;
        try {
            field = reader.readField();
        } catch (const RunTimeError& error) {
            if (isTooLong(error)) {
                add(dataFile, error.place().line, where, describe(error), tooLongFix);
                break;
            }
            add(dataFile, reader.line(), where,
                QStringLiteral("the file ends after %1 of its six items").arg(item - 1),
                QStringLiteral("write all six items: width, height, speed, frames, health, "
                               "picture, each after a 10-character label"));
            break;
        }
        const int line = reader.line();
        if (field.size() < 10) {
            add(dataFile, line, where,
                QStringLiteral("\"%1\" is shorter than its 10-character label").arg(field),
                QStringLiteral("start the item with a label of exactly 10 characters, "
                               "then the value"));
            continue;
        }
        const QString value = field.mid(10);
        if (item == 6) {
            picture = value;
            if (value.isEmpty())
                add(dataFile, line, where, QStringLiteral("no sprite sheet is named"),
                    QStringLiteral("write the picture's path after the 10-character label"));
            continue;
        }
        try {
            *targets[item - 1] = parseIntegerValue(value);
            valid[item - 1] = true;
        } catch (const RunTimeError& error) {
            const bool range = error.number() == ErrorNumber::Overflow;
            add(dataFile, line, where,
                QStringLiteral("the %1 \"%2\" is %3")
                    .arg(QLatin1String(names[item - 1]), value.trimmed(),
                         range ? QStringLiteral("out of range") : QStringLiteral("not a number")),
                QStringLiteral("write a whole number from -32768 to 32767 after the "
                               "10-character label"));
            continue;
        }
        if (item != 5 && *targets[item - 1] <= 0) {
            valid[item - 1] = false;
            // The game's own words for a Speed the walk's timer refuses.
            const QString refused = item == 3 ? refusedSpeed(data.speed) : QString();
            add(dataFile, line, where,
                !refused.isEmpty()
                    ? QStringLiteral("%1 stops the game at the fight's start (error 380: "
                                     "Invalid property value)")
                          .arg(refused)
                    : QStringLiteral("the %1 is %2")
                          .arg(QLatin1String(names[item - 1]))
                          .arg(*targets[item - 1]),
                QStringLiteral("use a number greater than 0"));
        }
    }
    // Values the fight's 16-bit arithmetic cannot take; the sheet is not measured against them.
    if (valid[0] && valid[1] && valid[3] && valid[4]) {
        for (const FightOverflow& overflow : fightOverflows(data)) {
            valid[overflow.item - 1] = false;
            if (overflow.item == 4)
                valid[0] = false; // frames times width: the sheet's width is not the fault
            add(dataFile, 0, QStringLiteral("item %1").arg(overflow.item),
                QStringLiteral("%1 overflows during the fight (error 6): %2")
                    .arg(overflow.values, overflow.how),
                QStringLiteral("lower it until the result stays within -32768 to 32767"));
        }
    }
    if (picture && !picture->isEmpty())
        checkSheet(dataFile, *picture, data, valid[0] && valid[1] && valid[3] && valid[4]);
}

void Checker::checkSheet(const QString& dataFile, const QString& picture, const OpponentData& data,
                         bool sizesValid) {
    Surface sheet;
    try {
        sheet = loadPicture(picture);
    } catch (const RunTimeError& error) {
        add(dataFile, 0, QStringLiteral("item 6"),
            QStringLiteral("sprite sheet \"%1\" cannot be loaded: %2")
                .arg(picture, describe(error)),
            QStringLiteral(
                "name an existing BMP, GIF, JPEG, PNG, ICO, WMF or EMF picture within the "
                "picture budget"));
        return;
    }
    if (!sizesValid)
        return;
    const long long needWidth = static_cast<long long>(data.frames) * data.width;
    if (sheet.width() < needWidth)
        add(picture, 0, {},
            QStringLiteral("the sheet is %1 pixels wide, less than %2 frames of %3 = %4")
                .arg(sheet.width())
                .arg(data.frames)
                .arg(data.width)
                .arg(needWidth),
            QStringLiteral("widen the sheet or lower the frame count in %1").arg(dataFile));
    // One wound row per 12 points of health lost, down to health 0.
    const int rowsNeeded = data.health > 0 ? data.health / 12 + 1 : 1;
    const int rows = sheet.height() / data.height;
    if (rows < rowsNeeded)
        add(picture, 0, {},
            QStringLiteral("the sheet has %1 rows of %2 pixels; health %3 needs %4 wound rows")
                .arg(rows)
                .arg(data.height)
                .arg(data.health)
                .arg(rowsNeeded),
            QStringLiteral("add wound rows (one per 12 points of health) or lower the health"));
}

void Checker::checkSound(const QString& name) {
    WavHeader header;
    try {
        // The header says all the game decides on; the samples are never read here.
        header = readWavHeader(*openGameFile(name));
    } catch (const RunTimeError& error) {
        add(name, 0, {}, QStringLiteral("the sound cannot be read: ") + describe(error),
            QStringLiteral("put a WAV file of this name in the pack folder"));
        return;
    }
    if (header.playable())
        return;
    QString fix;
    if (header.problem.startsWith(QStringLiteral("not a WAV")))
        fix = QStringLiteral("save the sound as a RIFF WAVE file");
    else if (header.problem.contains(QStringLiteral("cut short")))
        fix = QStringLiteral("save the sound again in full");
    else
        fix = QStringLiteral("save it as a WAV file of PCM, IMA ADPCM, MS ADPCM, u-law, A-law or "
                             "GSM 6.10, 1 to %1 channels, at most %2 s long")
                  .arg(wavMostChannels)
                  .arg(wavLongestSeconds);
    add(name, 0, {},
        QStringLiteral("the game gives the beep instead of this sound: ") + header.problem, fix);
}

std::vector<PackProblem> Checker::run() {
    const std::vector<QString> dataFiles = readCatalogueRecords();
    for (size_t i = 0; i < dataFiles.size(); ++i)
        checkOpponent(static_cast<int>(i) + 1, dataFiles[i]);
    checkSound(QStringLiteral("Pli4.wav"));
    checkSound(QStringLiteral("end.wav"));
    return std::move(m_problems);
}

} // namespace

std::vector<PackProblem> checkPack(const QString& folder) {
    return checkPack(QFile::encodeName(folder));
}

std::vector<PackProblem> checkPack(const QByteArray& folder) {
    CurrentDirectory inside(folder);
    if (!inside.ok())
        return {{readableName(folder),
                 0,
                 {},
                 QStringLiteral("the folder cannot be opened"),
                 QStringLiteral("name an existing pack folder")}};
    return Checker().run();
}

QString formatProblem(const PackProblem& problem) {
    QString text = problem.file;
    if (problem.line > 0)
        text += QStringLiteral(":%1").arg(problem.line);
    text += QStringLiteral(": ");
    if (!problem.where.isEmpty())
        text += problem.where + QStringLiteral(": ");
    // One line of plain text, whatever a name in it holds.
    return escapeControls(text + problem.what + QStringLiteral(". Fix: ") + problem.fix +
                          QLatin1Char('.'));
}

} // namespace dustmire
