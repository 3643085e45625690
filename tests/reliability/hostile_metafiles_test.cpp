// Metafile sheets crafted against the metafile reader, against the real game and the real
// checker: large sheets play, text that reads as markup draws as text and opens nothing, and
// headers that lie stop the game with report 481 naming the sheet, quickly and small.
#include "child_process.h"
#include "packfiles/metafile_writers.h"
#include "runtime/cp1251.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>

using namespace dustmire;
using dustmire::testing::EmfLayout;
using dustmire::testing::WmfLayout;

namespace {

constexpr QRgb red = 0xffff0000;

struct HostileSheet {
    const char* name;
    const char* file; // the sheet's name in the pack
    // The sheet's bytes; it may plant more files in the pack folder, whose path it is given.
    std::function<QByteArray(const QString& folder)> bytes;
    // The detail of report 481 the game and the checker must give, or nullptr for a sheet that
    // plays.
    const char* reportSays;
    // What the checker must say of a sheet that plays (its size, proving it was drawn).
    const char* checkerSays = nullptr;
};

QString in(const QString& folder, const char* name) {
    return folder + QLatin1Char('/') + QString::fromUtf8(name);
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A WAV of a tenth of a second of silence: the sounds a sound pack needs.
QByteArray silence() {
    QByteArray out;
    const auto put = [&](quint32 v, int n) { dustmire::testing::putLittle(out, v, n); };
    const quint32 data = 4410;
    out += "RIFF";
    put(36 + data, 4);
    out += "WAVEfmt ";
    for (auto [v, n] :
         {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {22050u, 4}, {44100u, 4}, {2u, 2}, {16u, 2}})
        put(v, n);
    out += "data";
    put(data, 4);
    return out + QByteArray(int(data), '\0');
}

// An opponent whose frames fit any sheet of 40 x 20 pixels or more, and whose frame count
// makes the checker measure the sheet.
QString opponent(const char* sheet) {
    return QStringLiteral("Width    =20\r\nHeight   =20\r\nSpeed    =50\r\nFrames   =2\r\n"
                          "Health   =30\r\nPicture  =%1\r\n")
        .arg(QString::fromUtf8(sheet));
}

// A 200 x 100 EMF with its records, then `extra` harmless records after its header.
QByteArray emfWithHarmless(int count, int commentMegabytes) {
    QByteArray records;
    for (int i = 0; i < count; ++i)
        records += dustmire::testing::emfRecord(18, {1}); // SetBkMode
    for (int i = 0; i < commentMegabytes; ++i)
        records += dustmire::testing::emfComment(1 << 20);
    return dustmire::testing::emfWithRecords(
        dustmire::testing::emfWithBoxes(EmfLayout{{200, 100}}, {{QRect(4, 4, 8, 8), red}}), records,
        count + commentMegabytes);
}

// Markup that would draw a picture of the pack's folder, or wait on a pipe there.
QByteArray imageOf(const QString& path) {
    return "<image xlink:href=\"" + QFile::encodeName(path) +
           "\" x=\"0\" y=\"0\" width=\"200\" height=\"100\"/>";
}

QString plantedPicture(const QString& folder) {
    QImage green(200, 100, QImage::Format_RGB32);
    green.fill(0xff00ff00);
    green.save(in(folder, "green.png"));
    return in(folder, "green.png");
}

QString plantedPipe(const QString& folder) {
    ::mkfifo(QFile::encodeName(in(folder, "pipe.png")).constData(), 0600);
    return in(folder, "pipe.png");
}

std::vector<HostileSheet> sheets() {
    return {
        // Past 64 KB, the size a pipe holds: the reader once drew only what its first read gave.
        {"EmfOf96KilobytesPlays", "sheet.emf",
         [](const QString&) { return emfWithHarmless(8000, 0); }, nullptr,
         "sheet.emf: the sheet is 200 pixels wide"},
        {"EmfOfSixMegabytesPlays", "sheet.emf",
         [](const QString&) { return emfWithHarmless(100, 6); }, nullptr,
         "sheet.emf: the sheet is 200 pixels wide"},
        {"WmfTextThatDrawsAPictureOfThePack", "sheet.wmf",
         [](const QString& folder) {
             return dustmire::testing::wmfWithText(
                 WmfLayout{}, "</text>" + imageOf(plantedPicture(folder)) + "<text>", {4, 60}, red);
         },
         nullptr, "sheet.wmf: the sheet is 200 pixels wide"},
        {"WmfTextThatWaitsOnAPipe", "sheet.wmf",
         [](const QString& folder) {
             return dustmire::testing::wmfWithText(
                 WmfLayout{}, "</text>" + imageOf(plantedPipe(folder)) + "<text>", {4, 60}, red);
         },
         nullptr, "sheet.wmf: the sheet is 200 pixels wide"},
        {"EmfTextThatDrawsAPictureOfThePack", "sheet.emf",
         [](const QString& folder) {
             return dustmire::testing::emfWithText(
                 EmfLayout{{200, 100}},
                 QString::fromUtf8("]]></text>" + imageOf(plantedPicture(folder)) +
                                   "<text><![CDATA["),
                 {4, 40}, red);
         },
         nullptr, "sheet.emf: the sheet is 200 pixels wide"},
        {"EmfTextThatWaitsOnAPipe", "sheet.emf",
         [](const QString& folder) {
             return dustmire::testing::emfWithText(
                 EmfLayout{{200, 100}},
                 QString::fromUtf8("]]></text>" + imageOf(plantedPipe(folder)) + "<text><![CDATA["),
                 {4, 40}, red);
         },
         nullptr, "sheet.emf: the sheet is 200 pixels wide"},
        // The description's real fields, bytes 60 (characters) and 64 (offset): a gigabyte
        // from the file's start, which the drawing library would read.
        {"EmfDescriptionLongerThanTheFile", "sheet.emf",
         [](const QString&) {
             QByteArray emf = dustmire::testing::emfWithBoxes(EmfLayout{{200, 100}}, {});
             return emf.replace(60, 8, QByteArray("\0\0\0\x40\0\0\0\0", 8));
         },
         "the metafile's header points outside itself"},
        // Found by fuzzing: a bitmap far wider than its record kept libwmf reading for
        // seconds past the record.
        {"WmfBitmapWiderThanItsRecord", "sheet.wmf",
         [](const QString&) {
             return dustmire::testing::wmfWithBitmap(WmfLayout{}, 52694, 2, red, 0);
         },
         "the metafile's bitmap record at byte 68 points outside itself"},
        // Found by fuzzing: a bitmap's palette of two billion colours made libwmf ask for 6 GB.
        {"WmfBitmapOfAGiantPalette", "sheet.wmf",
         [](const QString&) {
             return dustmire::testing::wmfWithBitmap(WmfLayout{}, 4, 4, red, 4)
                 .replace(68 + 28 + 32, 4, QByteArray("\xfc\0\0\x7a", 4));
         },
         "the metafile's bitmap record at byte 68 points outside itself"},
        {"MetafilePastSixteenMegabytes", "sheet.emf",
         [](const QString&) {
             QByteArray emf = emfWithHarmless(0, 17);
             return emf;
         },
         "the metafile holds 17"},
    };
}

class HostileMetafiles : public ::testing::TestWithParam<HostileSheet> {};

} // namespace

TEST_P(HostileMetafiles, PlayOrStopWithTheReport) {
    const HostileSheet& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write(dir.filePath(QStringLiteral("Vop_main.ini")),
          encodeCp1251(QStringLiteral("Чужой,opp.txt\r\n")));
    write(dir.filePath(QStringLiteral("opp.txt")), encodeCp1251(opponent(c.file)));
    write(in(dir.path(), "Pli4.wav"), silence());
    write(in(dir.path(), "end.wav"), silence());
    write(in(dir.path(), c.file), c.bytes(dir.path()));

    const QString bin = qEnvironmentVariable("DUSTMIRE_BIN_DIR");
    const QStringList environment{QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                                  QStringLiteral("DUSTMIRE_CHOOSE_ROW=0")};
    // A sheet that plays keeps the game running: it is stopped after a while with no report.
    const double limit = c.reportSays ? 15.0 : 3.0;
    const auto game =
        child::runChild(bin + QStringLiteral("/dustmire"), {}, dir.path(), environment, limit);
    std::printf("%s: %s after %.2f s, peak %ld KB\n", c.name,
                game.finished ? qPrintable(QStringLiteral("exit %1").arg(game.exitStatus))
                              : "still playing",
                game.seconds, game.peakKilobytes);
    if (c.reportSays) {
        ASSERT_TRUE(game.finished) << "the game did not stop";
        EXPECT_EQ(game.exitStatus, 1);
        EXPECT_TRUE(game.standardError.contains(QStringLiteral("error 481")))
            << game.standardError.toStdString();
        EXPECT_TRUE(game.standardError.contains(QStringLiteral("%1 (%2").arg(
            QString::fromUtf8(c.file), QString::fromUtf8(c.reportSays))))
            << game.standardError.toStdString();
        EXPECT_EQ(game.standardError.count(QStringLiteral("Run-time error")), 1);
    } else {
        EXPECT_FALSE(game.finished) << game.standardError.toStdString();
        EXPECT_FALSE(game.standardError.contains(QStringLiteral("Run-time error")))
            << game.standardError.toStdString();
    }
#ifndef DUSTMIRE_SANITIZED
    if (c.reportSays) {
        EXPECT_LT(game.seconds, 2.0);
    }
    EXPECT_LT(game.peakKilobytes, 200 * 1024);
#endif

    // The checker reads the sheet through the same reader: the same report, or, for a sheet
    // that plays, its size measured against a frame count too large for it (so it was drawn).
    write(dir.filePath(QStringLiteral("opp.txt")),
          encodeCp1251(opponent(c.file).replace(QStringLiteral("Frames   =2"),
                                                QStringLiteral("Frames   =20"))));
    const auto checked = child::runChild(bin + QStringLiteral("/dustmire-check"), {dir.path()},
                                         dir.path(), {}, 15.0, /*captureStandardOutput=*/true);
    std::printf("%s (checker): exit %d after %.2f s, peak %ld KB\n", c.name, checked.exitStatus,
                checked.seconds, checked.peakKilobytes);
    ASSERT_TRUE(checked.finished) << "the checker did not stop";
    EXPECT_EQ(checked.exitStatus, 1);
    const QString says = c.reportSays ? QStringLiteral("error 481, Invalid picture (") +
                                            QString::fromUtf8(c.reportSays)
                                      : QString::fromUtf8(c.checkerSays);
    EXPECT_TRUE(checked.standardError.contains(says)) << checked.standardError.toStdString();
    EXPECT_TRUE(checked.standardError.contains(QStringLiteral("1 problem found")))
        << checked.standardError.toStdString();
#ifndef DUSTMIRE_SANITIZED
    EXPECT_LT(checked.seconds, 2.0);
    EXPECT_LT(checked.peakKilobytes, 200 * 1024);
#endif
}

INSTANTIATE_TEST_SUITE_P(Reliability, HostileMetafiles, ::testing::ValuesIn(sheets()),
                         [](const auto& info) { return std::string(info.param.name); });
