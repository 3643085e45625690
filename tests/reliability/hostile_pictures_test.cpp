// Sprite sheets crafted against the game: the real game and the real checker meet each with a
// named report or a sane play, quickly and small, and open no file the pack did not name.
#include "child_process.h"
#include "packfiles/png_writers.h"
#include "runtime/cp1251.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>

using namespace dustmire;
using dustmire::testing::crc32Of;
using dustmire::testing::pngChunk;

namespace {

// What a case must end in: the game stops with a report naming the sheet, or it plays on (it is
// stopped after its fight window has loaded).
enum class Outcome { Report, Plays };

struct HostileSheet {
    const char* name;
    std::function<QByteArray()> sheet; // makes the bytes of "sheet.png", the name the data gives
    QString opponent;                  // the data file "opp.txt"
    Outcome outcome;
    const char* detail = nullptr; // what the report must also say
    // Makes more files in the pack folder after the ones above are written.
    std::function<void(const QString& folder)> plant = {};
};

QByteArray little32(quint32 value) {
    QByteArray out;
    for (int shift = 0; shift < 32; shift += 8)
        out += char((value >> shift) & 0xff);
    return out;
}

// A zlib stream of `bytes` (qCompress puts the length before it).
QByteArray zlibStream(const QByteArray& bytes) {
    return qCompress(bytes, 9).mid(4);
}

QByteArray encodedPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A small valid sheet carrying 60 zTXt chunks, each a few KB that inflate to 7.8 MB of blanks
// (just under the 8 MB libpng takes for one chunk by default).
QByteArray pngWithTextBombs() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 40));
    const QByteArray plain = encodedPng(image);
    const QByteArray text =
        pngChunk("zTXt", QByteArray("Comment\0\0", 9) + zlibStream(QByteArray(7800000, ' ')));
    QByteArray chunks;
    for (int i = 0; i < 60; ++i)
        chunks += text;
    return plain.left(33) + chunks + plain.mid(33); // after the signature and IHDR
}

// An SVGZ: an SVG padded with blanks to `padding` bytes, gzip-compressed.
QByteArray svgzBomb(qint64 padding) {
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>";
    svg += QByteArray(padding, ' ');
    svg += "</svg>";
    const QByteArray stream = zlibStream(svg);
    return QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + stream.mid(2, stream.size() - 6) +
           little32(crc32Of(svg)) + little32(quint32(svg.size()));
}

QByteArray svgWithImage(const char* href) {
    return QByteArray("<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' "
                      "xmlns:xlink='http://www.w3.org/1999/xlink' width='40' height='20'>"
                      "<image width='40' height='20' xlink:href='") +
           href + "'/></svg>\n";
}

// A Windows bitmap header whose width and height make the largest products a signed reader
// can meet, with 24 bits a pixel.
QByteArray bitmapHeader(quint32 width, quint32 height, quint32 compression = 0, int bits = 24) {
    QByteArray out = "BM";
    out += little32(54 + 16);
    out += little32(0);
    out += little32(54);
    out += little32(40);
    out += little32(width);
    out += little32(height);
    out += char(1), out += char(0);
    out += char(bits), out += char(0);
    out += little32(compression);
    out += QByteArray(20, '\0');
    return out + QByteArray(16, '\x11');
}

QString opponent(int width, int height, int frames = 2) {
    return QStringLiteral("Width    =%1\r\nHeight   =%2\r\nSpeed    =50\r\nFrames   =%3\r\n"
                          "Health   =30\r\nPicture  =sheet.png\r\n")
        .arg(width)
        .arg(height)
        .arg(frames);
}

// A sheet at the picture budget cut into the smallest cells the rules allow.
QByteArray hugeSheetOfTinyCells() {
    QImage image(4096, 4096, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 0; y < 4096; y += 2)
        for (int x = y % 4; x < 4096; x += 4)
            image.setPixel(x, y, qRgb(200, 40, 40));
    return encodedPng(image);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::vector<HostileSheet> cases() {
    const QString small = opponent(20, 20);
    return {
        {"SvgNamingItself", [] { return svgWithImage("sheet.png"); }, small, Outcome::Report,
         "an SVG picture"},
        {"SvgNamingAPipe", [] { return svgWithImage("pipe"); }, small, Outcome::Report,
         "an SVG picture",
         [](const QString& f) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(f + QStringLiteral("/pipe")).constData(), 0600),
                       0);
         }},
        {"SvgNamingALocalFile", [] { return svgWithImage("file:///etc/hostname"); }, small,
         Outcome::Report, "an SVG picture"},
        {"SvgzBomb", [] { return svgzBomb(64 << 20); }, small, Outcome::Report, "SVGZ"},
        {"TiffSheet", [] { return QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(64, '\0'); }, small,
         Outcome::Report, "a TIFF picture"},
        {"PngWithSixtyTextBombs", pngWithTextBombs, small, Outcome::Plays},
        // Found by fuzzing: pixels indexing past an empty colour table.
        {"GifIndexingPastAnEmptyColourTable",
         [] {
             return QByteArray("GIF89a\x05\0\x08\0\0\x01\0\x2c\0\0\0\0\x05\0\x02\0\0\x02\x06"
                               "\x44\xa8\x30\xa1\xc4\xa1\0\x3b",
                               33);
         },
         opponent(5, 8, 1), Outcome::Plays},
        {"TinyCellsOnASheetAtTheBudget", hugeSheetOfTinyCells, opponent(1, 1), Outcome::Plays},
        {"BitmapHeaderOverflowingASignedProduct",
         [] { return bitmapHeader(0x7fffffffu, 0x80000000u); }, small, Outcome::Report,
         "the picture is 2147483647 x 2147483647 pixels"},
        {"RunLengthBitmapOfTheLargestSize",
         [] { return bitmapHeader(0x7fffffffu, 0x7fffffffu, 1, 8); }, small, Outcome::Report,
         "2147483647 x 2147483647"},
        {"RunLengthBitmapOfTheLowestHeight",
         [] { return bitmapHeader(0x7fffffffu, 0x80000000u, 1, 8); }, small, Outcome::Report,
         "gives no size"},
    };
}

class HostileSheets : public ::testing::TestWithParam<HostileSheet> {};

// The files the game opened, as strace saw the calls; empty when strace could not run.
QStringList openedFiles(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList opened;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype quote = line.indexOf('"');
        if (quote < 0 || !line.contains("open"))
            continue;
        opened << QString::fromLocal8Bit(
            line.mid(quote + 1, line.indexOf('"', quote + 1) - quote - 1));
    }
    return opened;
}

} // namespace

TEST_P(HostileSheets, MeetAReportOrASanePlay) {
    const HostileSheet& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("Vop_main.ini")),
              encodeCp1251(QStringLiteral("Чужой,opp.txt\r\n")));
    writeFile(dir.filePath(QStringLiteral("opp.txt")), encodeCp1251(c.opponent));
    writeFile(dir.filePath(QStringLiteral("sheet.png")), c.sheet());
    writeFile(dir.filePath(QStringLiteral("secret.txt")), "nothing named this file");
    if (c.plant)
        c.plant(dir.path());
    const QString trace = dir.filePath(QStringLiteral("trace.log"));
    const QStringList environment{QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                                  QStringLiteral("DUSTMIRE_CHOOSE_ROW=0"),
                                  QStringLiteral("DUSTMIRE_TRACE=") + trace};
    const QString game = qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/dustmire");
    // A play is left to run until its fight window has long loaded, then stopped.
    const double limit = c.outcome == Outcome::Plays ? 4.0 : 15.0;
    const auto result = child::runChild(game, {}, dir.path(), environment, limit);
    std::printf("%s: %s after %.2f s, peak %ld KB: %s\n", c.name,
                result.finished ? "ended" : "still playing", result.seconds, result.peakKilobytes,
                result.standardError.trimmed().toUtf8().constData());
    QFile traced(trace);
    ASSERT_TRUE(traced.open(QIODevice::ReadOnly));
    const QByteArray marks = traced.readAll();
    if (c.outcome == Outcome::Report) {
        ASSERT_TRUE(result.finished) << "the game did not stop";
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError.count(QStringLiteral("Run-time error")), 1)
            << result.standardError.toStdString();
        EXPECT_TRUE(result.standardError.contains(
            QStringLiteral("Run-time error 481: Invalid picture: sheet.png (")))
            << result.standardError.toStdString();
        EXPECT_TRUE(result.standardError.contains(QString::fromUtf8(c.detail)))
            << result.standardError.toStdString();
#ifndef DUSTMIRE_SANITIZED
        EXPECT_LT(result.seconds, 2.0);
#endif
    } else {
        EXPECT_FALSE(result.finished) << "the game ended: " << result.standardError.toStdString();
        EXPECT_TRUE(marks.contains(" fight-loaded")) << "the fight window never loaded";
        EXPECT_FALSE(result.standardError.contains(QStringLiteral("Run-time error")))
            << result.standardError.toStdString();
    }
#ifndef DUSTMIRE_SANITIZED
    // Sanitizers make the process slower and larger; the limits hold for the shipped build.
    EXPECT_LT(result.peakKilobytes, 200 * 1024);
#endif

    // The pack checker reads the sheet through the same gate and says the same.
    const QString checker =
        qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/dustmire-check");
    const auto checked = child::runChild(checker, {dir.path()}, dir.path(), {}, 15.0,
                                         /*captureStandardOutput=*/true);
    ASSERT_TRUE(checked.finished) << "the checker did not stop";
    std::printf("%s (checker): exit %d after %.2f s, peak %ld KB\n", c.name, checked.exitStatus,
                checked.seconds, checked.peakKilobytes);
    if (c.outcome == Outcome::Report) {
        EXPECT_EQ(checked.exitStatus, 1);
        EXPECT_TRUE(checked.standardError.contains(QStringLiteral("error 481")) &&
                    checked.standardError.contains(QString::fromUtf8(c.detail)))
            << checked.standardError.toStdString();
    } else {
        EXPECT_FALSE(checked.standardError.contains(QStringLiteral("cannot be loaded")))
            << checked.standardError.toStdString();
    }
#ifndef DUSTMIRE_SANITIZED
    EXPECT_LT(checked.seconds, 2.0);
    EXPECT_LT(checked.peakKilobytes, 200 * 1024);
#endif
}

// The game opens the catalogue, the data file and the sheet it names, and nothing a picture
// names: not the sheet again, not a pipe, not a file beside them. Watched with strace.
TEST(HostileSheetFiles, TheGameOpensOnlyWhatThePackNamed) {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    const QTemporaryDir probe;
    if (child::runChild(
            strace,
            {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("/bin/true")},
            probe.path(), {}, 10.0)
            .exitStatus != 0)
        GTEST_SKIP() << "strace may not trace here";
    for (const char* href : {"sheet.png", "secret.txt", "pipe"}) {
        SCOPED_TRACE(href);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        writeFile(dir.filePath(QStringLiteral("Vop_main.ini")),
                  encodeCp1251(QStringLiteral("Чужой,opp.txt\r\n")));
        writeFile(dir.filePath(QStringLiteral("opp.txt")), encodeCp1251(opponent(20, 20)));
        writeFile(dir.filePath(QStringLiteral("sheet.png")), svgWithImage(href));
        writeFile(dir.filePath(QStringLiteral("secret.txt")), "nothing named this file");
        ASSERT_EQ(
            ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
        const QString log = dir.filePath(QStringLiteral("opened.log"));
        const QString game = qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/dustmire");
        const auto result = child::runChild(
            strace,
            {QStringLiteral("-f"), QStringLiteral("-e"),
             QStringLiteral("trace=open,openat,openat2"), QStringLiteral("-o"), log, game},
            dir.path(),
            {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("DUSTMIRE_CHOOSE_ROW=0")},
            15.0);
        ASSERT_TRUE(result.finished);
        EXPECT_TRUE(result.standardError.contains(QStringLiteral("Run-time error 481")))
            << result.standardError.toStdString();
        const QStringList opened = openedFiles(log);
        ASSERT_FALSE(opened.isEmpty()) << "strace saw no open";
        // Paths inside the pack are opened by their names relative to it.
        const QStringList named{QStringLiteral("Vop_main.ini"), QStringLiteral("opp.txt"),
                                QStringLiteral("sheet.png"), QStringLiteral(".")};
        int sheetOpens = 0;
        for (const QString& path : opened) {
            const QString inPack = path.startsWith(dir.path() + QLatin1Char('/'))
                                       ? path.mid(dir.path().size() + 1)
                                       : path;
            if (path.startsWith(QLatin1Char('/')) && inPack == path)
                continue; // the system's and Qt's own files, outside the pack
            EXPECT_TRUE(named.contains(inPack)) << "opened " << path.toStdString();
            sheetOpens += inPack == QStringLiteral("sheet.png");
        }
        EXPECT_EQ(sheetOpens, 1) << "the sheet is opened once and read from that descriptor";
        EXPECT_FALSE(opened.contains(QStringLiteral("/etc/hostname")));
    }
}

INSTANTIATE_TEST_SUITE_P(Reliability, HostileSheets, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });
