// The bundled opponent pack: it reads through the game's own readers, every sheet fits its
// opponent, the sounds are what the game plays, and the generator makes exactly these files.
#include "packfiles/catalogue.h"
#include "packfiles/opponent_file.h"
#include "packfiles/pictures.h"
#include "runtime/game_rules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace dustmire {
namespace {

// Little-endian numbers inside a file's bytes; the caller keeps within the bytes.
int u16(const QByteArray& bytes, qsizetype at) {
    // The first byte is the low one, so bytes 0x34 0x12 give 0x1234; casting each byte to uchar
    // keeps a byte of 0x80 or above from sign-extending into the high bits.
    return uchar(bytes.at(at)) | uchar(bytes.at(at + 1)) << 8;
}
qsizetype u32(const QByteArray& bytes, qsizetype at) {
    // Two 16-bit halves, low half first, so bytes 01 00 02 00 give 0x00020001.
    return qsizetype(u16(bytes, at)) | qsizetype(u16(bytes, at + 2)) << 16;
}
int s16(const QByteArray& bytes, qsizetype at) {
    // Reinterprets the same 16 bits as signed, so bytes FF FF give -1 rather than 65535.
    return qint16(quint16(u16(bytes, at)));
}

QString packFolder() {
    // qEnvironmentVariable gives an empty string when the variable is unset, which leaves the
    // relative path "/data".
    return qEnvironmentVariable("DUSTMIRE_SOURCE_DIR") + QStringLiteral("/data");
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // EXPECT rather than ASSERT lets the caller go on with whatever readAll returns, and the
    // failure names the path.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return file.readAll();
}

// Every file under a folder, by its path relative to the folder.
QMap<QString, QByteArray> filesUnder(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Subdirectories makes the walk reach nested folders too, so files of the pack's subfolders
    // are included.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative paths in a sorted QMap, so two trees compare by name regardless of
        // where they lie or the order the iterator visits them.
        files.insert(QDir(folder).relativeFilePath(path), readAll(path));
    }
    return files;
}

// Runs the test with the pack folder as the current folder, as the game runs.
class BundledPack : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = QDir::currentPath();
        // The previous folder is saved first so TearDown can restore it; the ASSERT stops the test
        // when the pack folder is missing.
        ASSERT_TRUE(QDir::setCurrent(packFolder()));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

TEST(BundledPackGenerator, MakesExactlyTheCommittedPack) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess generator;
    generator.start(qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/dustmire-makepack"),
                    {out.path()});
    // Two minutes at most; a generator still running then fails the test.
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

    const QMap<QString, QByteArray> made = filesUnder(out.path());
    const QMap<QString, QByteArray> committed = filesUnder(packFolder());
    // Equal key lists catch files missing from either side; the loop below then only needs to
    // compare contents.
    EXPECT_EQ(made.keys(), committed.keys());
    for (auto it = made.cbegin(); it != made.cend(); ++it)
        EXPECT_TRUE(committed.value(it.key()) == it.value())
            << qPrintable(it.key())
            << " differs from the committed file; run dustmire-makepack data";
}

TEST_F(BundledPack, ListsAtLeastThreeRussianOpponentsOneWithACommaInItsName) {
    const Catalogue catalogue = readCatalogue();
    ASSERT_GE(catalogue.names.size(), 3);
    bool comma = false;
    for (const QString& name : catalogue.names) {
        comma = comma || name.contains(QLatin1Char(','));
        EXPECT_TRUE(std::any_of(name.begin(), name.end(), [](QChar c) {
            // The basic Cyrillic block, capital А through small я; each name needs at least one
            // such letter.
            return c.unicode() >= 0x0410 && c.unicode() <= 0x044f;
        })) << qPrintable(name);
    }
    EXPECT_TRUE(comma);
}

TEST_F(BundledPack, EverySheetHoldsItsFramesAndAWoundRowDownToNoHealth) {
    const Catalogue catalogue = readCatalogue();
    std::set<int> speeds, healths, heights;
    // The opponent files are indexed from 1 and the names from 0, hence k and k - 1 for the same
    // opponent.
    for (int k = 1; k <= catalogue.names.size(); ++k) {
        const OpponentData data = readOpponentFile(catalogue.opponentFiles[std::size_t(k)]);
        const QString who = catalogue.names[k - 1];
        const int w = data.width;
        const int h = data.height;
        ASSERT_GT(w, 0) << qPrintable(who);
        ASSERT_GT(h, 0) << qPrintable(who);
        EXPECT_GE(data.frames, 4) << qPrintable(who);
        EXPECT_LE(h, 260) << qPrintable(who)
                          << " must fit between the arena's top and bottom limits";
        const Surface sheet = loadPicture(data.picturePath);
        // One row for full health plus one per whole healthPerWound of health, so health below
        // healthPerWound still needs its one row.
        const int rows = data.health / healthPerWound + 1;
        EXPECT_GE(sheet.width(), data.frames * w) << qPrintable(who);
        EXPECT_GE(sheet.height(), rows * h) << qPrintable(who);

        // Each frame shows the creature, a step of its walk that differs from the last, and
        // each wound row has more blood than the one above it.
        int lastBlood = -1;
        for (int row = 0; row < rows; ++row) {
            int blood = 0;
            for (int column = 0; column < data.frames; ++column) {
                // Cuts the cell at (column, row) out of the sheet; the sheet may be larger than
                // frames × rows cells, and the rest is ignored.
                const QImage cell = sheet.image().copy(column * w, row * h, w, h);
                int figure = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const QRgb p = cell.pixel(x, y);
                        // Any pixel not pure black counts, ignoring alpha; black is the
                        // transparent colour.
                        figure += (p & 0xffffff) != 0;
                        // A strongly red pixel counts as blood: (200, 50, 40) counts, (200, 70,
                        // 40) does not, since 3 × 70 = 210 exceeds 200.
                        blood += qRed(p) > 100 && qRed(p) > 3 * qGreen(p) && qRed(p) > 3 * qBlue(p);
                    }
                EXPECT_GT(figure, w * h / 6)
                    << qPrintable(who) << " frame " << column << "," << row;
                // Only the unwounded row is checked for frames differing from their neighbour.
                if (row == 0 && column > 0) {
                    EXPECT_NE(cell, sheet.image().copy((column - 1) * w, 0, w, h))
                        << qPrintable(who) << " frame " << column;
                }
            }
            // lastBlood starts at -1 so an unwounded row with no blood passes; every later row
            // needs strictly more blood than the previous.
            EXPECT_GT(blood, lastBlood) << qPrintable(who) << " wound row " << row;
            lastBlood = blood;
        }
        speeds.insert(data.speed);
        healths.insert(data.health);
        heights.insert(h);
    }
    // Each set must hold one value per opponent, so no two opponents may share a speed, a health
    // or a height.
    EXPECT_EQ(speeds.size(), std::size_t(catalogue.names.size()));
    EXPECT_EQ(healths.size(), std::size_t(catalogue.names.size()));
    EXPECT_EQ(heights.size(), std::size_t(catalogue.names.size()));
}

TEST_F(BundledPack, CarriesSheetsAsA24BitBitmapAnEightBitPaletteBitmapAndAPng) {
    std::set<QString> kinds;
    const QMap<QString, QByteArray> files = filesUnder(QStringLiteral("."));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QByteArray& bytes = it.value();
        // Byte 28 of a bitmap file is its bits per pixel (14 bytes of file header plus 14 into the
        // info header); the size check keeps bytes 28 and 29 inside the file.
        if (bytes.startsWith("BM") && bytes.size() > 30)
            kinds.insert(QStringLiteral("bmp%1").arg(u16(bytes, 28)));
        if (bytes.startsWith("\x89PNG"))
            kinds.insert(QStringLiteral("png"));
    }
    // Exactly these three kinds must appear, so a pack that also held, say, a 32-bit bitmap would
    // fail.
    EXPECT_EQ(kinds, (std::set<QString>{QStringLiteral("bmp24"), QStringLiteral("bmp8"),
                                        QStringLiteral("png")}));
}

struct WaveInfo {
    int format = 0;
    int channels = 0;
    int bits = 0;
    int rate = 0;
    double seconds = 0;
    int peak = 0;
};

WaveInfo readWave(const QByteArray& bytes) {
    WaveInfo info;
    // Anything not a RIFF file of type WAVE gives an all-zero WaveInfo.
    if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return info;
    // Chunks begin after the 12-byte RIFF header; each has a 4-byte id, a 4-byte size and then its
    // body.
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(bytes, at + 4);
        const qsizetype body = at + 8;
        // In the fmt body the format tag is at 0, channels at 2, sample rate at 4 and bits per
        // sample at 14.
        if (id == "fmt " && body + 16 <= bytes.size()) {
            info.format = u16(bytes, body);
            info.channels = u16(bytes, body + 2);
            info.rate = int(u32(bytes, body + 4));
            info.bits = u16(bytes, body + 14);
        } else if (id == "data" && info.bits == 16 && info.rate > 0) {
            // The count is clamped to the bytes actually present, two bytes per sample.
            const qsizetype count = std::min(size, bytes.size() - body) / 2;
            // Samples per second of sound are rate × channels: 88200 samples at 44100 Hz in stereo
            // give 1 second; max guards a channel count of 0.
            info.seconds = double(count) / info.rate / std::max(1, info.channels);
            for (qsizetype i = 0; i < count; ++i)
                info.peak = std::max(info.peak, std::abs(s16(bytes, body + 2 * i)));
        }
        // Chunk bodies are padded to an even length, so a body of size 5 advances 6 bytes.
        at = body + size + (size & 1);
    }
    return info;
}

TEST_F(BundledPack, HasAShortGunshotAndAGrimEndingOfOneToThreeSeconds) {
    const WaveInfo shot = readWave(readAll(QStringLiteral("Pli4.wav")));
    EXPECT_EQ(shot.format, 1);
    EXPECT_EQ(shot.bits, 16);
    EXPECT_GT(shot.seconds, 0.1);
    EXPECT_LT(shot.seconds, 1.0);
    // A peak above 20000 of the 32767 a 16-bit sample can hold makes the shot loud.
    EXPECT_GT(shot.peak, 20000);

    const WaveInfo end = readWave(readAll(QStringLiteral("end.wav")));
    EXPECT_EQ(end.format, 1);
    EXPECT_EQ(end.bits, 16);
    EXPECT_GE(end.seconds, 1.0);
    EXPECT_LE(end.seconds, 3.0);
    EXPECT_GT(end.peak, 20000);
}

} // namespace
} // namespace dustmire
