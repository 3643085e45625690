// Checks an opponent pack with the game's own readers: each reader scans its file and lists its
// findings, as the game would meet them; the checker keeps them all and adds its advice.
#include "check/pack_checker.h"

#include "audio/wav_decoder.h"

#include "fight/fight_overflows.h"
#include "packfiles/catalogue.h"
#include "packfiles/game_files.h"
#include "packfiles/pack_folder.h"
#include "packfiles/pictures.h"
#include "packfiles/wav_header.h"
#include "runtime/file_names.h"
#include "runtime/game_rules.h"
#include "runtime/run_time_error.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace dustmire {

namespace {

// Records counted past the catalogue's capacity, to tell the modder how many to take out.
constexpr int recordsCountedAtMost = 1000;

// The game's words for an error: "error 53, File not found (detail)".
QString describe(const Finding& error) {
    // The number is cast to int for %1, and errorMessage gives the game's text for that number.
    QString text = QStringLiteral("error %1, %2")
                       .arg(static_cast<int>(error.number))
                       .arg(errorMessage(error.number));
    // The brackets appear only when the reader gave a detail, so no empty "()" is ever written.
    if (!error.detail.isEmpty())
        text += QStringLiteral(" (") + error.detail + QLatin1Char(')');
    return text;
}

// "lead: error N, Message (detail)", or the game's words alone.
QString withError(const QString& lead, const Finding& error) {
    // The cases that pass an empty lead (OutOfMemory and the default ones) get the game's words
    // with no prefix and no stray ": ".
    return lead.isEmpty() ? describe(error) : lead + QStringLiteral(": ") + describe(error);
}

// Keeps the current directory, held open by its descriptor (its name may be no UTF-8), and goes
// back to it when it ends: the checker enters the pack as the game does.
class KeptDirectory {
public:
    // Opening "." by descriptor lets the destructor return with fchdir whatever bytes the folder's
    // name holds. If open fails, m_saved is -1 and the destructor does nothing. O_CLOEXEC keeps
    // the descriptor out of any process the checker starts.
    KeptDirectory() : m_saved(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~KeptDirectory() {
        if (m_saved >= 0) {
            // The descriptor is closed whether or not fchdir succeeded; a destructor has no caller
            // to pass a failure to.
            [[maybe_unused]] const int back = ::fchdir(m_saved);
            ::close(m_saved);
        }
    }
    // Copies are forbidden: two objects holding one descriptor would each change directory and
    // each close it.
    KeptDirectory(const KeptDirectory&) = delete;
    KeptDirectory& operator=(const KeptDirectory&) = delete;

private:
    int m_saved;
};

// Only a RunTimeError is caught, leaving resolved empty; any other exception goes on to the
// caller.
PackFile packFile(const QString& named) {
    PackFile file{named, {}};
    try {
        file.resolved = resolveGameFile(named).readable;
    } catch (const RunTimeError&) {
        // The finding names it; there is no file to show.
    }
    return file;
}

// Built once, with fieldMaxBytes filled in, and shared by every OutOfMemory finding of the
// catalogue and of the data files.
const QString tooLongAdvice = QStringLiteral("shorten it: no name, path or line may be longer "
                                             "than %1 bytes, nor a run of blanks and blank lines")
                                  .arg(fieldMaxBytes);

// The names the checker gives the data file's items.
const char* const itemNames[opponentItemCount] = {"frame width", "frame height", "speed",
                                                  "frame count", "health",       "picture"};

// Appends every finding to the report it was given, which must outlive it. run calls
// checkCatalogue to fill report.opponents, then checks each opponent and, last, the two sounds.
class Checker {
public:
    explicit Checker(PackReport& report) : m_report(report) {}
    void run();

private:
    void add(Effect effect, std::optional<Finding> error, ErrorPlace at, QString message,
             QString advice) {
        // Each finding is stamped with m_opponent, so findings of the catalogue and of the sounds
        // carry 0.
        m_report.findings.push_back({effect, std::move(error), std::move(at), std::move(message),
                                     std::move(advice), m_opponent});
    }
    // A finding of the game's readers: the game stops with it.
    void stops(const Finding& error, ErrorPlace at, const QString& lead, QString advice) {
        // Findings returned by the game's readers come through here; the checker's own findings,
        // Stops ones included, call add directly.
        add(Effect::Stops, error, std::move(at), withError(lead, error), std::move(advice));
    }
    void checkCatalogue();
    void checkOpponent(CheckedOpponent& opponent);
    void checkValues(const CheckedOpponent& opponent, const OpponentScan& scan);
    void checkSheet(CheckedOpponent& opponent, int pictureLine);
    void checkOverflows(const CheckedOpponent& opponent);
    void checkSound(const QString& name);

    PackReport& m_report;
    // Set by run before each checkOpponent and reset to 0 before the sounds.
    int m_opponent = 0; // the record of the opponent being checked
    const QString m_catalogueName = QString::fromLatin1(catalogueFileName);
};

// The catalogue is resolved before the scan so the report names its file even when the scan fails.
// An opponent entry is made for every record the scan counted, whatever its findings.
void Checker::checkCatalogue() {
    m_report.catalogue = packFile(m_catalogueName);
    // Counting goes past the capacity, up to recordsCountedAtMost, so the SubscriptRange finding
    // can say how many records there are; countedAll says whether the count reached the file's
    // end.
    const CatalogueScan scan = scanCatalogue(m_catalogueName, recordsCountedAtMost);
    for (int record = 1; record <= scan.records; ++record) {
        CheckedOpponent& opponent = m_report.opponents.emplace_back();
        opponent.record = record;
        opponent.name = scan.catalogue.names.at(record - 1);
        // names is read at record - 1 and opponentFiles at record itself: the two lists are
        // indexed one apart.
        opponent.dataFile.named = scan.catalogue.opponentFiles.at(static_cast<std::size_t>(record));
    }
    for (const Finding& finding : scan.findings) {
        switch (finding.number) {
        case ErrorNumber::FileNotFound:
            stops(finding, finding.place, QStringLiteral("the catalogue cannot be read"),
                  QStringLiteral("put a %1 in the pack folder, one line per opponent: name, "
                                 "comma, path of its data file")
                      .arg(m_catalogueName));
            break;
        case ErrorNumber::PastEndOfFile:
            // holdsField tells a catalogue with no opponent at all from one whose last record
            // stops after its name.
            if (!scan.holdsField)
                stops(finding, finding.place, QStringLiteral("the catalogue holds no opponent"),
                      QStringLiteral("add a line: name, comma, path of the opponent's data file"));
            else
                stops(finding, finding.place,
                      QStringLiteral("the file ends inside this record, a name without its data "
                                     "file's path"),
                      QStringLiteral("write a comma and the data file's path after the name, or "
                                     "remove the stray text after the last record"));
            break;
        case ErrorNumber::SubscriptRange:
            // If counting stopped before the end, countedAll is false and the text reads "holds
            // more than N records", with N the count reached.
            stops(finding, finding.place,
                  QStringLiteral("the catalogue holds %1%2 records, more than the %3 the game "
                                 "can hold")
                      .arg(scan.countedAll ? QString() : QStringLiteral("more than "))
                      .arg(scan.recordsCounted)
                      .arg(catalogueCapacity),
                  QStringLiteral("keep at most %1 opponents in the catalogue")
                      .arg(catalogueCapacity));
            break;
        case ErrorNumber::OutOfMemory:
            stops(finding, finding.place, {}, tooLongAdvice);
            break;
        default:
            stops(finding, finding.place, {}, QStringLiteral("mend the catalogue"));
        }
    }
}

void Checker::checkOpponent(CheckedOpponent& opponent) {
    const QString& dataFile = opponent.dataFile.named;
    // packFile receives the path the catalogue gave and returns it as named again, so dataFile
    // still reads the same path after the assignment.
    opponent.dataFile = packFile(dataFile);
    // data holds the values, read says which items were reached and lines where each stood. Later
    // checks go by read, never by the values alone.
    const OpponentScan scan = scanOpponentFile(dataFile);
    opponent.values = scan.data;
    opponent.read = scan.read;
    for (const Finding& finding : scan.findings) {
        const int item = finding.place.item;
        // A finding tied to no item (0, or outside 1 to opponentItemCount) gets an empty item
        // name.
        const QString itemName =
            item >= 1 && item <= opponentItemCount ? QLatin1String(itemNames[item - 1]) : QString();
        switch (finding.number) {
        case ErrorNumber::FileNotFound:
            // The game names the data file; the fix is in the catalogue record that names it.
            stops(finding, {m_catalogueName, opponent.record, 0, 0},
                  QStringLiteral("data file \"%1\" cannot be read").arg(dataFile),
                  QStringLiteral("fix the path in the catalogue or add the file"));
            break;
        case ErrorNumber::PastEndOfFile:
            // The finding's item is the one the file lacks, so a file that stops before its frame
            // count (item 4) reads "the file ends after 3 of its 6 items".
            stops(finding, finding.place,
                  QStringLiteral("the file ends after %1 of its %2 items")
                      .arg(item - 1)
                      .arg(opponentItemCount),
                  QStringLiteral("write all six items: width, height, speed, frames, health, "
                                 "picture, each after a %1-character label")
                      .arg(opponentLabelLength));
            break;
        case ErrorNumber::InvalidCall:
            stops(finding, finding.place, {},
                  QStringLiteral("start the item with a label of exactly %1 characters, then "
                                 "the value")
                      .arg(opponentLabelLength));
            break;
        case ErrorNumber::TypeMismatch:
        case ErrorNumber::Overflow:
            // Both errors share the advice, and the message picks its words by number: an Overflow
            // at item 5 reads "the health is out of range".
            stops(finding, finding.place,
                  QStringLiteral("the %1 is %2")
                      .arg(itemName, finding.number == ErrorNumber::Overflow
                                         ? QStringLiteral("out of range")
                                         : QStringLiteral("not a number")),
                  QStringLiteral("write a whole number from -32768 to 32767 after the "
                                 "%1-character label")
                      .arg(opponentLabelLength));
            break;
        case ErrorNumber::OutOfMemory:
            stops(finding, finding.place, {}, tooLongAdvice);
            break;
        default:
            stops(finding, finding.place, {}, QStringLiteral("mend the data file"));
        }
        // Only a missing data file ends this opponent's check. With any other finding, the values,
        // sheet and overflows are still checked from what the scan read.
        if (finding.number == ErrorNumber::FileNotFound)
            return;
    }
    checkValues(opponent, scan);
    const int pictureLine = scan.lines[opponentItemCount - 1];
    // The sheet is checked only when the picture item was read; pictureLine puts its findings on
    // that item's line.
    if (scan.read[opponentItemCount - 1])
        checkSheet(opponent, pictureLine);
    // Runs even when the sheet failed to load, since the overflows depend on the data file's
    // values alone.
    checkOverflows(opponent);
}

// Values the game takes but cannot play as the pack means.
void Checker::checkValues(const CheckedOpponent& opponent, const OpponentScan& scan) {
    const QString& dataFile = opponent.dataFile.named;
    const OpponentData& data = scan.data;
    // Only the first four items are tested here, in item order; a health of 0 or below is left to
    // checkSheet, which then asks for a single row.
    const int16 values[] = {data.width, data.height, data.speed, data.frames};
    for (int item = 1; item <= 4; ++item) {
        const auto at = static_cast<std::size_t>(item - 1);
        // A Speed the walk's timer refuses stops the game when the fight starts, in these words.
        const QString refused = item == 3 && scan.read[at] ? refusedSpeed(data.speed) : QString();
        // A refused speed gives one Stops finding in the game's error 380 words, and continue
        // skips the <= 0 test, so a speed never gets both findings.
        if (!refused.isEmpty()) {
            const Finding error{
                ErrorNumber::InvalidValue, {}, dataFile + QStringLiteral(": ") + refused};
            add(Effect::Stops, error, {dataFile, 0, item, scan.lines[at]},
                QStringLiteral("%1 stops the game at the fight's start (error 380: Invalid "
                               "property value)")
                    .arg(refused),
                QStringLiteral("use a number greater than 0"));
            continue;
        }
        // Values the reader accepted but that are 0 or negative play wrong rather than stop: a
        // frame count of -2 gives "the frame count is -2".
        if (scan.read[at] && values[at] <= 0)
            add(Effect::PlaysWrong, std::nullopt, {dataFile, 0, item, scan.lines[at]},
                QStringLiteral("the %1 is %2").arg(QLatin1String(itemNames[at])).arg(values[at]),
                QStringLiteral("use a number greater than 0"));
    }
    // A picture item that was read but holds an empty path is reported here; checkSheet then
    // returns at once for it.
    if (scan.read[opponentItemCount - 1] && data.picturePath.isEmpty())
        add(Effect::PlaysWrong, std::nullopt,
            {dataFile, 0, opponentItemCount, scan.lines[opponentItemCount - 1]},
            QStringLiteral("no sprite sheet is named"),
            QStringLiteral("write the picture's path after the %1-character label")
                .arg(opponentLabelLength));
}

// The sizes the sheet is measured against: read, and greater than 0 where they must be.
bool sizesKnown(const CheckedOpponent& o) {
    // Health must have been read but may hold any value; checkOverflows asks for the same four
    // items.
    return o.read[0] && o.read[1] && o.read[3] && o.read[4] && o.values.width > 0 &&
           o.values.height > 0 && o.values.frames > 0;
}

void Checker::checkSheet(CheckedOpponent& opponent, int pictureLine) {
    const QString& dataFile = opponent.dataFile.named;
    const QString& picture = opponent.values.picturePath;
    // An empty path was already reported by checkValues, so there is nothing to load.
    if (picture.isEmpty())
        return;
    // The sheet's file is recorded before loading, so the report names it even when loadPicture
    // throws.
    opponent.sheet = packFile(picture);
    Surface sheet;
    try {
        sheet = loadPicture(picture);
    } catch (const RunTimeError& error) {
        // Finding::of turns the thrown error into number, place and detail. The finding is then
        // put on the picture item's line of the data file, where the path is written.
        const Finding finding = Finding::of(error);
        QString advice;
        switch (finding.number) {
        case ErrorNumber::FileNotFound:
            advice = QStringLiteral("fix the picture's path or add the picture");
            break;
        case ErrorNumber::OutOfMemory:
            advice = QStringLiteral("use a smaller picture");
            break;
        default:
            advice = QStringLiteral("name a BMP, GIF, JPEG, PNG, ICO, WMF or EMF picture within "
                                    "the picture budget");
        }
        stops(finding, {dataFile, 0, opponentItemCount, pictureLine},
              QStringLiteral("sprite sheet \"%1\" cannot be loaded").arg(picture), advice);
        return;
    }
    // Kept for the report before the size checks, which may return early.
    opponent.sheetSize = sheet.size();
    const OpponentData& data = opponent.values;
    // sizesKnown also keeps data.height above 0 for the division below.
    if (!sizesKnown(opponent) || !fightOverflows(data).empty())
        return; // a value the fight cannot take is the fault, not the sheet
    // Computed in long long. Worked example: 4 frames of 64 pixels need 256, so a sheet 200 pixels
    // wide is reported.
    const long long needWidth = static_cast<long long>(data.frames) * data.width;
    if (sheet.width() < needWidth)
        add(Effect::PlaysWrong, std::nullopt, {picture, 0, 0, 0},
            QStringLiteral("the sheet is %1 pixels wide, less than %2 frames of %3 = %4")
                .arg(sheet.width())
                .arg(data.frames)
                .arg(data.width)
                .arg(needWidth),
            QStringLiteral("widen the sheet or lower the frame count in %1").arg(dataFile));
    // One wound row per healthPerWound points of health lost, down to health 0.
    const int rowsNeeded = data.health > 0 ? data.health / healthPerWound + 1 : 1;
    // Whole rows only: a sheet 1000 pixels high with 80-pixel frames has 12 rows, and the last 40
    // pixels count for none.
    const int rows = sheet.height() / data.height;
    // A health of 3 × healthPerWound needs 4 rows; a health of 0 or below needs just 1.
    if (rows < rowsNeeded)
        add(Effect::PlaysWrong, std::nullopt, {picture, 0, 0, 0},
            QStringLiteral("the sheet has %1 rows of %2 pixels; health %3 needs %4 wound rows")
                .arg(rows)
                .arg(data.height)
                .arg(data.health)
                .arg(rowsNeeded),
            QStringLiteral("add wound rows (one per %1 points of health) or lower the health")
                .arg(healthPerWound));
}

// Values the fight's 16-bit arithmetic cannot take: the game stops in the fight with error 6,
// its report naming the handler and the values, not a file.
void Checker::checkOverflows(const CheckedOpponent& opponent) {
    const auto& r = opponent.read;
    // Without width, height, frames and health all read, no overflow is reported.
    if (!(r[0] && r[1] && r[3] && r[4]))
        return;
    const QString& dataFile = opponent.dataFile.named;
    for (const FightOverflow& overflow : fightOverflows(opponent.values)) {
        const Finding error{
            ErrorNumber::Overflow, {}, dataFile + QStringLiteral(": ") + overflow.values};
        add(Effect::Stops, error, {dataFile, 0, overflow.item, 0},
            QStringLiteral("%1 overflows during the fight (error 6): %2")
                .arg(overflow.values, overflow.how),
            QStringLiteral("lower it until the result stays within -32768 to 32767"));
    }
}

// Why a sound gives the beep, from the values its header gave.
enum class SoundFault { NotWholeWave, Codec, Layout, TooLong, TooLarge, Disagrees };

// The tests run in order and the first that holds wins: no format values at all, then an unknown
// codec, then length, then decoded size. Layout covers whatever is left. Disagrees is never
// returned here; checkSound picks it.
SoundFault soundFault(const WavHeader& h) {
    if (h.formatTag == 0 && h.channels == 0)
        return SoundFault::NotWholeWave; // no RIFF WAVE, cut short, or no format or data chunk
    if (h.codec == WavCodec::Unknown)
        return SoundFault::Codec;
    // The length test needs a rate above 0; with a rate of 0 it is skipped and the fault falls to
    // the later tests.
    if (h.sampleRate > 0 && h.frames > wavLongestSeconds * h.sampleRate)
        return SoundFault::TooLong;
    if (h.decodedBytes() > wavLargestDecodedBytes)
        return SoundFault::TooLarge;
    return SoundFault::Layout; // channels, rate, block size or sample size
}

QString soundAdvice(SoundFault fault) {
    switch (fault) {
    case SoundFault::NotWholeWave:
        return QStringLiteral("save the sound again, in full, as a RIFF WAVE file");
    case SoundFault::Codec:
        return QStringLiteral("save it as a WAV file of PCM, IEEE float, IMA ADPCM, MS ADPCM, "
                              "u-law, A-law or GSM 6.10");
    case SoundFault::TooLong:
        return QStringLiteral("cut it to at most %1 s").arg(wavLongestSeconds);
    case SoundFault::TooLarge:
        // The right shift by 20 turns bytes into whole mebibytes, rounded down.
        return QStringLiteral("save it with fewer channels or a lower rate: it may take at most "
                              "%1 MB decoded")
            .arg(wavLargestDecodedBytes >> 20);
    case SoundFault::Disagrees:
        return QStringLiteral("save the sound again with a sound editor: its header does not say "
                              "what its samples are");
    case SoundFault::Layout:
        break;
    }
    return QStringLiteral("save it with 1 to %1 channels at %2 to %3 Hz, 8 to 32 bits a sample")
        .arg(wavMostChannels)
        .arg(wavLowestRate)
        .arg(wavHighestRate);
}

// Every call appends one CheckedSound, even for a sound the game cannot find; that case returns
// before playable and durationMs are set.
void Checker::checkSound(const QString& name) {
    CheckedSound& sound = m_report.sounds.emplace_back();
    sound.file = packFile(name);
    // The game's own judgement, with the decoder it plays through reading the judged bytes.
    const SoundJudgement judged = judgeSound(name, &audio::readJudgedWav);
    // A lookup error means the file was not found; the game beeps for it rather than stopping.
    if (judged.lookupError) {
        const Finding finding = Finding::of(*judged.lookupError);
        add(Effect::Beeps, finding, {name, 0, 0, 0},
            withError(QStringLiteral("the sound cannot be read"), finding),
            QStringLiteral("put a WAV file of this name in the pack folder"));
        return;
    }
    const WavHeader& header = judged.header;
    // The duration is kept whether or not the sound plays, but the JSON report writes it only for
    // a playable one.
    sound.playable = judged.plays();
    sound.durationMs = header.durationMs;
    if (sound.playable)
        return;
    // A header the game would play whose samples its decoder reads otherwise.
    const SoundFault fault = header.playable() ? SoundFault::Disagrees : soundFault(header);
    add(Effect::Beeps, std::nullopt, {name, 0, 0, 0},
        QStringLiteral("the game gives the beep instead of this sound: ") + judged.problem,
        soundAdvice(fault));
}

void Checker::run() {
    // The catalogue must come first: it creates the opponents the loop walks, and no opponent is
    // added after it.
    checkCatalogue();
    for (CheckedOpponent& opponent : m_report.opponents) {
        m_opponent = opponent.record;
        checkOpponent(opponent);
    }
    m_opponent = 0;
    // The shot sound is checked before the end sound, so its entry comes first in report.sounds.
    checkSound(QString::fromLatin1(shotSoundFileName));
    checkSound(QString::fromLatin1(endSoundFileName));
}

} // namespace

PackReport checkPack(const QString& folder) {
    // encodeName gives the bytes the system uses for the name, so every overload ends in the byte
    // form.
    return checkPack(QFile::encodeName(folder));
}

PackReport checkPack(const QByteArray& folder) {
    // With an empty InsidePack, no hook runs.
    return checkPack(folder, {});
}

// kept saves the current directory before enterPack moves into the pack, and is destroyed only on
// return, after inside has run. So inside sees the pack folder as current, and the caller gets its
// own directory back.
PackReport checkPack(const QByteArray& folder, const InsidePack& inside) {
    PackReport report;
    // Set from the given bytes first, so a pack that cannot be entered is still named; on success,
    // enterPack's name replaces it.
    report.folder = readableName(folder);
    const KeptDirectory kept;
    try {
        // The pack as `dustmire FOLDER` takes it: a folder holding the catalogue, or the
        // catalogue itself.
        report.folder = enterPack(folder);
    } catch (const RunTimeError& error) {
        const Finding finding = Finding::of(error);
        report.findings.push_back(
            {Effect::Stops, finding, finding.place,
             withError(QStringLiteral("the pack cannot be opened"), finding),
             QStringLiteral("name a pack folder holding a %1, or that file itself")
                 .arg(QLatin1String(catalogueFileName))});
        // A pack that cannot be opened yields this single finding, with no opponents and no
        // sounds, and inside is not called.
        return report;
    }
    Checker(report).run();
    if (inside)
        inside(report);
    return report;
}

QString formatFinding(const CheckFinding& finding) {
    const ErrorPlace& at = finding.at;
    QString text = namedFile(at.file);
    if (at.line > 0)
        text += QStringLiteral(":%1").arg(at.line);
    text += QStringLiteral(": ");
    if (at.record > 0)
        text += QStringLiteral("record %1: ").arg(at.record);
    if (at.item > 0)
        text += QStringLiteral("item %1: ").arg(at.item);
    // One line of plain text, whatever a name in it holds.
    return escapeControls(text + finding.message + QStringLiteral(". Fix: ") + finding.advice +
                          QLatin1Char('.'));
}

} // namespace dustmire
