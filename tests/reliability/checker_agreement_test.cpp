// The pack checker and the real game agree on every small broken pack: the first finding the
// checker lists as stopping the game is the game's own report (number, file and place), and a
// pack the game plays has no such finding.
#include "check/pack_checker.h"
#include "child_process.h"
#include "packfiles/png_writers.h"
#include "runtime/cp1251.h"
#include "runtime/game_rules.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include <sys/stat.h>

using namespace dustmire;

namespace {

QByteArray sheetPng(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(60, 90, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The smallest valid WAV file: a PCM header and no samples.
QByteArray silentWav() {
    return QByteArray::fromHex("524946462400000057415645666d74201000000001000100401f0000803e0000"
                               "020010006461746100000000");
}

QByteArray opponent(const char* width, const char* height = "20", const char* speed = "50",
                    const char* frames = "2", const char* health = "30",
                    const char* picture = "sheet.png") {
    return QByteArray("Width    =") + width + "\r\nHeight   =" + height + "\r\nSpeed    =" + speed +
           "\r\nFrames   =" + frames + "\r\nHealth   =" + health + "\r\nPicture  =" + picture +
           "\r\n";
}

QByteArray records(int count, const QByteArray& dataFile = "opp.txt") {
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "Enemy" + QByteArray::number(i) + "," + dataFile + "\r\n";
    return bytes;
}

// What the game does once the first row is chosen.
enum class Outcome {
    Stops,      // it stops with a report
    PlaysOn,    // it plays: the checker finds nothing that stops it
    FightStops, // it plays until the fight's arithmetic overflows (error 6, no file named)
};

struct Case {
    const char* name;
    QByteArray catalogue;
    std::map<QString, QByteArray> files; // beside the catalogue
    Outcome outcome = Outcome::Stops;
    std::function<void(const QDir&)> plant = {};
};

std::vector<Case> cases() {
    const QByteArray one = "Rat,opp.txt\r\n";
    const QByteArray sheet = sheetPng(40, 60);
    const auto with = [&](const QByteArray& data) {
        return std::map<QString, QByteArray>{{"opp.txt", data}, {"sheet.png", sheet}};
    };
    return {
        // The catalogue: the game stops at the start.
        {"EmptyCatalogue", "", {}},
        {"BlankCatalogue", "  \r\n\r\n", {}},
        {"NameWithoutPath", "Rat\r\n", {}},
        {"SecondNameWithoutPath", one + "Cat\r\n", with(opponent("20"))},
        {"HundredAndOneRecords", records(101), with(opponent("20"))},
        {"HundredRecordsAndANameWithoutPath", records(100) + "Enemy101\r\n", with(opponent("20"))},
        {"HundredRecordsAndANameAtTheEnd", records(100) + "Enemy101", with(opponent("20"))},
        {"FieldPastTheLimit", "Rat," + QByteArray(fieldMaxBytes + 10, 'x') + "\r\n", {}},
        {"CatalogueIsAFolder",
         {},
         {},
         Outcome::Stops,
         [](const QDir& dir) {
             QFile::remove(dir.filePath("Vop_main.ini"));
             dir.mkdir("Vop_main.ini");
         }},
        {"BlankRunAfterTheLastRecord", "Rat,opp.txt" + QByteArray(fieldMaxBytes + 10, '\n'),
         with(opponent("20"))},
        // The chosen opponent's data file.
        {"MissingDataFile", "Rat,ghost.txt\r\n", {}},
        {"EmptyPath", "Rat,\r\n", {}},
        {"DataFileIsAPipe",
         one,
         {},
         Outcome::Stops,
         [](const QDir& dir) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("opp.txt")).constData(), 0600), 0);
         }},
        {"DataFileIsAFolder",
         one,
         {},
         Outcome::Stops,
         [](const QDir& dir) { dir.mkdir("opp.txt"); }},
        {"WordForANumber", one, with(opponent("wide"))},
        {"OnlyTheLabel", one, with(opponent(""))},
        {"NumberOutOfRange", one, with(opponent("70000"))},
        {"SecondItemThenFourth", one,
         with("Width    =20\r\nHeight   =tall\r\nSpeed    =50\r\nFr=2\r\nHealth   =30\r\n"
              "Picture  =sheet.png\r\n")},
        {"ItemShorterThanItsLabel", one, with("W=20\r\n")},
        {"TwoItemsOnly", one, with("Width    =20\r\nHeight   =20\r\n")},
        {"EmptyDataFile", one, with(" ")},
        {"ItemPastTheLimit", one,
         with("Width    =20\r\nHeight   =" + QByteArray(fieldMaxBytes + 10, '7') + "\r\n")},
        {"DataFileInAnotherCase", "Rat,OPP.TXT\r\n", with(opponent("wide"))},
        // The sheet.
        {"MissingSheet", one, {{"opp.txt", opponent("20", "20", "50", "2", "30", "gone.png")}}},
        {"JunkSheet", one, {{"opp.txt", opponent("20")}, {"sheet.png", "not a picture"}}},
        {"SheetPastTheBudget",
         one,
         {{"opp.txt", opponent("20")},
          {"sheet.png", dustmire::testing::pngHeaderOnly(16384, 4096, 8, 6)}}},
        {"SheetIsAFolder",
         one,
         {{"opp.txt", opponent("20")}},
         Outcome::Stops,
         [](const QDir& dir) { dir.mkdir("sheet.png"); }},
        // The sheet is loaded before the fight: its fault comes first.
        {"OverflowingWidthAndAMissingSheet",
         one,
         {{"opp.txt", opponent("32767", "20", "50", "2", "30", "gone.png")}}},
        // Values the fight cannot take: it stops once the fight runs (its own tests drive it).
        {"WidthOverflowsInTheFight", one, with(opponent("32767")), Outcome::FightStops},
        {"HeightOverflowsInTheFight", one, with(opponent("20", "32743")), Outcome::FightStops},
        // Packs the game plays, though not always as meant.
        {"SoundPack", one, with(opponent("20")), Outcome::PlaysOn},
        {"ZeroSpeed", one, with(opponent("20", "20", "0")), Outcome::PlaysOn},
        {"SheetTooNarrow", one, with(opponent("30", "20", "50", "4", "100")), Outcome::PlaysOn},
        {"NoSheetNamed", one, with(opponent("20", "20", "50", "2", "30", "")), Outcome::PlaysOn},
        {"BrokenSecondRecordOnly", one + "Cat,ghost.txt\r\n", with(opponent("20")),
         Outcome::PlaysOn},
    };
}

// The first finding that stops the game, for the catalogue or the first record (the one the
// game is made to choose).
const CheckFinding* firstStop(const PackReport& report) {
    for (const CheckFinding& finding : report.findings) {
        if (finding.effect != Effect::Stops)
            continue;
        if (finding.opponent <= 1)
            return &finding;
    }
    return nullptr;
}

class CheckerAgrees : public ::testing::TestWithParam<Case> {};

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

} // namespace

TEST_P(CheckerAgrees, WithTheGamesFirstReport) {
    const Case& c = GetParam();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QDir dir(temp.path());
    write(dir.filePath("Vop_main.ini"), c.catalogue);
    for (const auto& [name, bytes] : c.files)
        write(dir.filePath(name), bytes);
    write(dir.filePath("Pli4.wav"), silentWav());
    write(dir.filePath("end.wav"), silentWav());
    if (c.plant)
        c.plant(dir);

    const PackReport report = checkPack(dir.path());
    const CheckFinding* stop = firstStop(report);

    // The game, made to choose the first row; a game that plays on is ended after a while.
    const bool expectPlay = c.outcome != Outcome::Stops;
    const QString game = qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/dustmire");
    const auto result = child::runChild(
        game, {}, dir.path(),
        {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("DUSTMIRE_CHOOSE_ROW=0")},
        expectPlay ? 3.0 : 15.0);
    QString reportLine;
    for (const QString& line : result.standardError.split(QLatin1Char('\n')))
        if (const qsizetype at = line.indexOf(QStringLiteral("Run-time error")); at >= 0)
            reportLine = line.mid(at);
    std::printf("%s: game: %s\n", c.name,
                reportLine.isEmpty() ? "plays on" : reportLine.left(200).toUtf8().constData());
    if (stop)
        std::printf("%s: checker: %s\n", c.name,
                    formatFinding(*stop).left(200).toUtf8().constData());

    if (expectPlay) {
        EXPECT_FALSE(result.finished) << result.standardError.toStdString();
        if (c.outcome == Outcome::PlaysOn) {
            EXPECT_EQ(stop, nullptr) << formatFinding(*stop).toStdString();
        } else {
            // The overflow the fight's report names: error 6, the values in its detail.
            ASSERT_NE(stop, nullptr);
            ASSERT_TRUE(stop->error.has_value());
            EXPECT_EQ(stop->error->number, ErrorNumber::Overflow);
            EXPECT_TRUE(stop->error->place.file.isEmpty());
        }
        return;
    }
    ASSERT_TRUE(result.finished) << "the game did not stop";
    ASSERT_FALSE(reportLine.isEmpty()) << result.standardError.toStdString();
    ASSERT_NE(stop, nullptr) << "the checker finds nothing that stops the game";
    ASSERT_TRUE(stop->error.has_value());
    // Number, file and place as the game reports them; the detail follows in brackets.
    const Finding& error = *stop->error;
    const QString expected = RunTimeError(error.number, error.place).report();
    EXPECT_TRUE(reportLine == expected || reportLine.startsWith(expected + QStringLiteral(" (")))
        << "game:    " << reportLine.toStdString() << "\nchecker: " << expected.toStdString();
    // And the checker's detail is the game's, to which the game may add the catalogue record.
    EXPECT_TRUE(reportLine.contains(error.detail)) << reportLine.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Reliability, CheckerAgrees, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });
