// The pack checker finds every planted fault of a broken pack in one run.
#include "check/pack_checker.h"
#include "memory_usage.h"
#include "packfiles/pictures.h"
#include "runtime/cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dustmire;

namespace {

void writeFile(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(bytes);
}

void writeText(const QDir& dir, const QString& name, const QString& text) {
    writeFile(dir, name, encodeCp1251(text));
}

// A sheet of `columns` x `rows` frames, each a grey square on black.
void writeSheet(const QDir& dir, const QString& name, int w, int h, int columns, int rows) {
    QImage sheet(w * columns, h * rows, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (x % w > 2 && y % h > 2)
                sheet.setPixel(x, y, qRgb(90, 90, 90));
    ASSERT_TRUE(sheet.save(dir.filePath(name), "PNG"));
}

// The smallest valid WAV file: a PCM header and no samples.
QByteArray wav() {
    return QByteArray::fromHex("524946462400000057415645666d74201000000001000100401f0000803e0000"
                               "020010006461746100000000");
}

QString opponentText(const QString& w, const QString& h, const QString& speed,
                     const QString& frames, const QString& health, const QString& picture) {
    return QStringLiteral("Width    =%1\r\nHeight   =%2\r\nSpeed    =%3\r\nFrames   =%4\r\n"
                          "Health   =%5\r\nPicture  =%6\r\n")
        .arg(w, h, speed, frames, health, picture);
}

std::vector<QString> problemsOf(const QString& folder) {
    std::vector<QString> lines;
    for (const auto& finding : checkPack(folder).findings)
        lines.push_back(formatFinding(finding));
    return lines;
}

bool anyContains(const std::vector<QString>& lines, const QString& a, const QString& b) {
    for (const auto& line : lines)
        if (line.contains(a) && line.contains(b))
            return true;
    return false;
}

class SoundPack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        root = QDir(m_dir.path());
        root.mkdir(QStringLiteral("monsters"));
        writeText(root, QStringLiteral("Vop_main.ini"),
                  QStringLiteral("\"Чужой, большой\",\"alien.txt\"\r\nКрыса,rat.txt\r\n"));
        writeText(root, QStringLiteral("alien.txt"),
                  opponentText("40", "50", "60", "4", "30", "alien.png"));
        writeText(root, QStringLiteral("rat.txt"),
                  opponentText("20", "30", "40", "2", "11", "monsters\\RAT.png"));
        writeSheet(root, QStringLiteral("alien.png"), 40, 50, 4, 3);
        writeSheet(root, QStringLiteral("monsters/rat.png"), 20, 30, 2, 1);
        writeFile(root, QStringLiteral("Pli4.wav"), wav());
        writeFile(root, QStringLiteral("end.wav"), wav());
    }
    QTemporaryDir m_dir;
    QDir root;
};

} // namespace

TEST_F(SoundPack, HasNoProblems) {
    const auto problems = problemsOf(root.path());
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front().toStdString());
}

TEST_F(SoundPack, KeepsTheCurrentDirectory) {
    const QString before = QDir::currentPath();
    checkPack(root.path());
    EXPECT_EQ(QDir::currentPath(), before);
}

// A tool built on the checker opens the pack's files by the names the data give, in the pack.
TEST_F(SoundPack, RunsWhatItIsGivenInsideThePack) {
    const QString before = QDir::currentPath();
    QSize sheet;
    const PackReport report =
        checkPack(QFile::encodeName(root.path()), [&](const PackReport& checked) {
            sheet = loadPicture(checked.opponents.at(1).values.picturePath).size();
        });
    EXPECT_EQ(sheet, QSize(40, 30));
    EXPECT_EQ(report.opponents.at(1).sheetSize, QSize(40, 30));
    EXPECT_EQ(report.opponents.at(1).sheet.resolved,
              QFileInfo(root.filePath(QStringLiteral("monsters/rat.png"))).canonicalFilePath());
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(SoundPack, ReportsEveryPlantedFaultInOneRun) {
    writeText(root, QStringLiteral("Vop_main.ini"),
              QStringLiteral("Чужой,alien.txt\r\nПризрак,ghost.txt\r\nБуквы,letters.txt\r\n"
                             "Ноль,zero.txt\r\nКороткий,short.txt\r\nУзкий,narrow.txt\r\n"
                             "Текст,text.txt\r\nБольшой,big.txt\r\n"));
    writeText(root, QStringLiteral("letters.txt"),
              opponentText("40", "abc", "60", "4", "30", "alien.png"));
    writeText(root, QStringLiteral("zero.txt"),
              opponentText("40", "50", "0", "-1", "30", "alien.png"));
    writeText(root, QStringLiteral("short.txt"),
              QStringLiteral("Width    =40\r\nHeight   =50\r\nSpd=6\r\nFrames   =4\r\n"));
    writeText(root, QStringLiteral("narrow.txt"),
              opponentText("40", "50", "60", "9", "100", "alien.png"));
    writeText(root, QStringLiteral("text.txt"),
              opponentText("40", "50", "60", "4", "30", "notes.png"));
    writeText(root, QStringLiteral("notes.png"), QStringLiteral("not a picture at all"));
    writeText(root, QStringLiteral("big.txt"),
              opponentText("40000", "50", "60", "4", "30", "missing.bmp"));
    writeText(root, QStringLiteral("Pli4.wav"), QStringLiteral("silence"));
    QFile::remove(root.filePath(QStringLiteral("end.wav")));

    const auto problems = problemsOf(root.path());
    struct Expected {
        const char* file;
        const char* text;
    };
    const Expected expected[] = {
        {"record 2", "ghost.txt"},           // data file missing
        {"letters.txt:2", "not a number"},   // height is text
        {"zero.txt:3", "speed is 0"},        // zero speed
        {"zero.txt:4", "frame count is -1"}, // negative frame count
        {"short.txt:3", "shorter than"},     // label too short
        {"short.txt", "ends after 4"},       // only four items
        {"alien.png", "less than 9 frames"}, // sheet too narrow for 9 frames
        {"alien.png", "needs 9 wound rows"}, // health 100 needs 9 rows, sheet has 3
        {"text.txt", "notes.png"},           // not a picture
        {"big.txt:1", "out of range"},       // 40000 does not fit
        {"big.txt", "missing.bmp"},          // sheet missing
        {"Pli4.wav", "not a WAV"},           // sound of the wrong kind
        {"end.wav", "cannot be read"},       // sound missing
    };
    for (const auto& e : expected)
        EXPECT_TRUE(anyContains(problems, QString::fromUtf8(e.file), QString::fromUtf8(e.text)))
            << "missing: " << e.file << " / " << e.text;
    EXPECT_EQ(problems.size(), std::size(expected));
}

// A WAV header: `tag` codec, 16-bit mono at `rate` Hz, a data chunk claiming `dataBytes`.
QByteArray wavHeader(quint16 tag, quint32 rate, quint32 dataBytes) {
    QByteArray h = wav();
    auto put = [&h](int at, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            h[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put(20, tag, 2);
    put(24, rate, 4);
    put(28, rate * 2, 4);
    put(40, dataBytes, 4);
    return h;
}

TEST_F(SoundPack, ReportsSoundsTheGameCannotPlayFromTheirHeadersAlone) {
    // An MP3 inside WAV, and 600 MB of samples (a sparse file: nothing is written, and
    // nothing may be read).
    writeFile(root, QStringLiteral("Pli4.wav"), wavHeader(0x55, 22050, 4000) + QByteArray(4000, 0));
    writeFile(root, QStringLiteral("end.wav"), wavHeader(1, 44100, 600u << 20));
    QFile big(root.filePath(QStringLiteral("end.wav")));
    ASSERT_TRUE(big.resize(44 + (600LL << 20)));

    const long before = residentKilobytes();
    const auto problems = problemsOf(root.path());
    EXPECT_LT(residentKilobytes() - before, 16 * 1024) << "the samples were read";
    EXPECT_TRUE(anyContains(problems, QStringLiteral("Pli4.wav"), QStringLiteral("MPEG")));
    EXPECT_TRUE(anyContains(problems, QStringLiteral("end.wav"), QStringLiteral("at most 60 s")));
    EXPECT_EQ(problems.size(), 2u);

    // Cut short: the data chunk claims more than the file holds.
    writeFile(root, QStringLiteral("end.wav"), wavHeader(1, 22050, 100000) + QByteArray(500, 0));
    EXPECT_TRUE(anyContains(problemsOf(root.path()), QStringLiteral("end.wav"),
                            QStringLiteral("cut short")));
}

// The advice for a sound the game will not play follows from what its header says, whatever
// words the header reader chooses for it.
TEST_F(SoundPack, AdvisesOnASoundByWhatItsHeaderSays) {
    auto channels = [](QByteArray wav, quint16 count) {
        wav[22] = static_cast<char>(count & 0xff);
        wav[23] = static_cast<char>(count >> 8);
        return wav;
    };
    const struct {
        const char* what;
        QByteArray bytes;
        const char* advice;
    } cases[] = {
        {"no WAV", "silence", "as a RIFF WAVE file"},
        {"cut short", wavHeader(1, 22050, 100000) + QByteArray(500, 0), "in full"},
        {"no data chunk", wav().left(36), "in full"},
        {"an MP3 inside", wavHeader(0x55, 22050, 4000) + QByteArray(4000, 0), "PCM, IEEE float"},
        {"nine channels", channels(wavHeader(1, 8000, 0), 9), "1 to 8 channels"},
        {"a rate of 100 Hz", wavHeader(1, 100, 0), "1000 to 384000 Hz"},
        {"two minutes", wavHeader(1, 8000, 8000 * 2 * 120), "at most 60 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(root, QStringLiteral("end.wav"), c.bytes);
        if (std::string(c.what) == "two minutes") {
            // Its samples take no room on disk.
            ASSERT_TRUE(
                QFile::resize(root.filePath(QStringLiteral("end.wav")), 44 + 8000 * 2 * 120));
        }
        const PackReport report = checkPack(root.path());
        ASSERT_EQ(report.findings.size(), 1u);
        const CheckFinding& finding = report.findings.front();
        EXPECT_EQ(finding.effect, Effect::Beeps);
        EXPECT_EQ(finding.at.file, QStringLiteral("end.wav"));
        EXPECT_TRUE(finding.advice.contains(QString::fromUtf8(c.advice)))
            << finding.advice.toStdString();
        EXPECT_FALSE(report.sounds.at(1).playable);
    }
}

TEST_F(SoundPack, ReportsMoreThanAHundredRecordsOnce) {
    QString text;
    for (int i = 1; i <= 101; ++i)
        text += QStringLiteral("Враг%1,alien.txt\r\n").arg(i);
    writeText(root, QStringLiteral("Vop_main.ini"), text);
    const auto problems = problemsOf(root.path());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("101 records")));
}

TEST_F(SoundPack, ReportsAMissingOrEmptyCatalogue) {
    writeText(root, QStringLiteral("Vop_main.ini"), QString());
    EXPECT_TRUE(anyContains(problemsOf(root.path()), "Vop_main.ini", "no opponent"));
    // A folder without one is no pack, as the game says when given it.
    QFile::remove(root.filePath(QStringLiteral("Vop_main.ini")));
    EXPECT_TRUE(anyContains(problemsOf(root.path()), "holds no Vop_main.ini", "error 53"));
    // The catalogue file itself names its pack, as it does for the game.
    writeText(root, QStringLiteral("VOP_MAIN.INI"), QStringLiteral("Чужой,alien.txt\r\n"));
    const QString before = QDir::currentPath();
    EXPECT_TRUE(problemsOf(root.filePath(QStringLiteral("VOP_MAIN.INI"))).empty());
    EXPECT_EQ(QDir::currentPath(), before);
}

// Values the game takes in but whose fight overflows: the checker names the value and the
// overflow, as the game's report would, and not the sheet that looks too small for them.
TEST_F(SoundPack, ReportsEveryValueThatOverflowsInTheFight) {
    const struct {
        const char* w;
        const char* h;
        const char* frames;
        const char* health;
        const char* expected; // nullptr: the pack stays sound
    } cases[] = {
        {"40", "50", "4", "-32768", "item 5: Health -32768 overflows during the fight (error 6)"},
        {"40", "50", "4", "-32724", nullptr},
        {"32767", "50", "1", "30", "item 1: Width 32767 overflows during the fight (error 6)"},
        {"32108", "50", "1", "30", "item 1: Width 32108 overflows"},
        {"40", "32743", "4", "30", "item 2: Height 32743 overflows"},
        {"16384", "50", "3", "30", "item 4: Frames 3, Width 16384 overflows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "sound");
        writeText(root, QStringLiteral("alien.txt"),
                  opponentText(c.w, c.h, "60", c.frames, c.health, "alien.png"));
        writeText(root, QStringLiteral("Vop_main.ini"), QStringLiteral("Чужой,alien.txt\r\n"));
        const auto problems = problemsOf(root.path());
        if (!c.expected) {
            EXPECT_TRUE(problems.empty()) << problems.front().toStdString();
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << problems.back().toStdString();
        EXPECT_TRUE(problems[0].startsWith(QStringLiteral("alien.txt: ")))
            << problems[0].toStdString();
        EXPECT_TRUE(problems[0].contains(QString::fromUtf8(c.expected)))
            << problems[0].toStdString();
    }
}

TEST(PackCheckerProgram, PassesTheBundledPackAndFailsABrokenOne) {
    const QString bin =
        qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/dustmire-check");
    const QString data = qEnvironmentVariable("DUSTMIRE_SOURCE_DIR") + QStringLiteral("/data");
    QProcess sound;
    sound.start(bin, {data});
    ASSERT_TRUE(sound.waitForFinished(30000));
    EXPECT_EQ(sound.exitCode(), 0) << sound.readAllStandardOutput().toStdString();

    QTemporaryDir empty;
    QProcess broken;
    broken.start(bin, {empty.path()});
    ASSERT_TRUE(broken.waitForFinished(30000));
    EXPECT_EQ(broken.exitCode(), 1);
    EXPECT_TRUE(broken.readAllStandardOutput().contains("Vop_main.ini"));
}

// A negative Speed is reported in the words the game stops with; a Speed of 0 stays a plain
// warning (the opponent never moves, but the game goes on).
TEST_F(SoundPack, ANegativeSpeedIsTheGamesError380) {
    writeText(root, QStringLiteral("alien.txt"),
              opponentText("40", "50", "-5", "4", "30", "alien.png"));
    const auto problems = problemsOf(root.path());
    ASSERT_EQ(problems.size(), 1u) << problems.back().toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("alien.txt:3")));
    EXPECT_TRUE(problems[0].contains(QStringLiteral("Speed -5")));
    EXPECT_TRUE(problems[0].contains(QStringLiteral("error 380: Invalid property value")))
        << problems[0].toStdString();
}
