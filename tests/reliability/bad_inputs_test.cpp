// Broken catalogues, data files and pictures stop the real game with the report, quickly and small.
#include "child_process.h"
#include "packfiles/metafile_writers.h"
#include "packfiles/png_writers.h"
#include "runtime/cp1251.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace dustmire;

namespace {

struct BadInput {
    const char* name;
    QString catalogue;  // Vop_main.ini, as text
    QString opponent;   // the data file "opp.txt", or empty for none
    QByteArray picture; // "sheet.png"'s bytes; empty means the file is not written
    bool choose;        // whether the player picks the first opponent
    int errorNumber;    // expected in the report
    const char* fileInReport;
    // Makes or changes files in the pack folder after the ones above are written.
    std::function<void(const QString& folder)> plant = {};
    const char* placeInReport = nullptr; // the place or detail the report must also give
    // What the pack checker must say of the same pack, or nothing when it is not run.
    const char* checkerSays = nullptr;
};

QString in(const QString& folder, const char* name) {
    return folder + QLatin1Char('/') + QString::fromUtf8(name);
}

// A file of `size` bytes that takes no room on disk: every byte of it reads as NUL.
void sparse(const QString& path, qint64 size, const QByteArray& head = {}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(head);
    ASSERT_TRUE(file.resize(size));
}

// A file of `size` bytes of `fill` after `head`, written a piece at a time.
void streamed(const QString& path, const QByteArray& head, char fill, qint64 size) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(head);
    const QByteArray piece(1 << 20, fill);
    for (qint64 left = size; left > 0; left -= piece.size())
        file.write(piece.constData(), std::min<qint64>(left, piece.size()));
}

// `count` empty files in `folder`, made with plain system calls to be quick.
void manyFiles(const QString& folder, int count) {
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int i = 0; i < count; ++i) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/f%1.txt").arg(i));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
}

// A data-file path that climbs in and out of a folder `times` times, in another letter case
// than the folder's, then names `last`.
QString inAndOut(int times, const QString& last) {
    QString path;
    for (int i = 0; i < times; ++i)
        path += QStringLiteral("SuB\\..\\");
    return path + last;
}

QString opponent(const QString& width, const QString& picture = QStringLiteral("sheet.png")) {
    return QStringLiteral("Width    =%1\r\nHeight   =20\r\nSpeed    =50\r\nFrames   =2\r\n"
                          "Health   =30\r\nPicture  =%2\r\n")
        .arg(width, picture);
}

QByteArray pngBytes() {
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(qRgb(50, 80, 20));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A bitmap header that claims 60000 x 60000 pixels of 24 bits, followed by almost nothing.
QByteArray hugeBitmapHeader() {
    QByteArray bytes(54 + 16, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<quint32>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 60000);
    put32(22, 60000);
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

// A PNG of a few dozen bytes whose header claims 16384 x 4096 pixels of 8-bit RGBA (256 MB).
QByteArray tinyPngClaimingHugeSize() {
    return dustmire::testing::pngHeaderOnly(16384, 4096, 8, 6); // colour type 6: RGBA
}

QByteArray junk(int size) {
    QByteArray bytes;
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        char c = static_cast<char>((x >> 16) & 0xff);
        if (c == ',' || c == '\n' || c == '\r' || c == '"')
            c = 'x';
        bytes.append(c);
    }
    return bytes;
}

QString manyRecords(int count) {
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("Враг%1,opp.txt\r\n").arg(i);
    return text;
}

const QString one = QStringLiteral("Чужой,opp.txt\r\n");

std::vector<BadInput> cases() {
    const QByteArray png = pngBytes();
    return {
        {"MissingCatalogue", QString(), {}, {}, false, 53, "Vop_main.ini"},
        {"EmptyCatalogue", QString(), {}, {}, false, 62, "Vop_main.ini"},
        {"NameWithoutPath", QStringLiteral("Чужой\r\n"), {}, {}, false, 62, "Vop_main.ini"},
        {"JunkCatalogue", QString::fromLatin1(junk(3000)), {}, {}, false, 62, "Vop_main.ini"},
        {"HundredAndOneRecords", manyRecords(101), {}, {}, false, 9, "Vop_main.ini"},
        {"MissingDataFile", QStringLiteral("Чужой,ghost.txt\r\n"), {}, {}, true, 53, "ghost.txt"},
        {"EmptyDataFile", one, QStringLiteral(" "), {}, true, 62, "opp.txt"},
        {"TruncatedDataFile",
         one,
         QStringLiteral("Width    =20\r\nHeight   =20\r\n"),
         {},
         true,
         62,
         "opp.txt"},
        {"WordForANumber", one, opponent(QStringLiteral("wide")), png, true, 13, "opp.txt"},
        {"NumberOutOfRange", one, opponent(QStringLiteral("70000")), png, true, 6, "opp.txt"},
        {"ItemShorterThanItsLabel", one, QStringLiteral("W=20\r\n"), {}, true, 5, "opp.txt"},
        {"MissingPicture", one, opponent(QStringLiteral("20")), {}, true, 53, "sheet.png"},
        {"EmptyPicture", one, opponent(QStringLiteral("20")), QByteArray(" "), true, 481,
         "sheet.png"},
        {"TruncatedPicture", one, opponent(QStringLiteral("20")), png.left(40), true, 481,
         "sheet.png"},
        {"JunkPicture", one, opponent(QStringLiteral("20")), junk(5000), true, 481, "sheet.png"},
        {"HugeBitmapHeader", one, opponent(QStringLiteral("20"), QStringLiteral("sheet.bmp")),
         hugeBitmapHeader(), true, 481, "sheet.bmp"},

        // Size: a field, a line or a gap past the reader's limit is error 7, read as a stream.
        {"HalfAGigabyteCatalogue",
         QString(),
         {},
         {},
         false,
         7,
         "Vop_main.ini",
         [](const QString& f) { sparse(in(f, "Vop_main.ini"), 512ll << 20); },
         "line 1",
         "error 7"},
        {"CatalogueOfBlankLines",
         QString(),
         {},
         {},
         false,
         7,
         "Vop_main.ini",
         [](const QString& f) { streamed(in(f, "Vop_main.ini"), "A,opp.txt", '\n', 8 << 20); },
         "line 2",
         "error 7"},
        {"HalfAGigabyteDataFileItem",
         one,
         {},
         {},
         true,
         7,
         "opp.txt",
         [](const QString& f) {
             sparse(in(f, "opp.txt"), 512ll << 20, "Width    =20\r\nHeight   =20\r\nSpeed    =");
         },
         "line 3",
         "error 7"},
        {"SixItemsThenThreeHundredMegabytes",
         one,
         opponent(QStringLiteral("20")),
         {},
         true,
         53,
         "sheet.png",
         [](const QString& f) {
             const QString path = in(f, "opp.txt");
             ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() + (300ll << 20)));
         },
         nullptr,
         "sheet.png"},

        // Path lookup: '.' and '..' go before any folder is listed, and the path is bounded.
        {"PathLookupBomb",
         QStringLiteral("Чужой,") + inAndOut(550, QStringLiteral("opp.txt")),
         {},
         {},
         true,
         53,
         "SuB\\..\\SuB",
         [](const QString& f) { manyFiles(in(f, "sub"), 50000); },
         "more than 256",
         "more than 256"},
        {"PathLookupInBounds",
         QStringLiteral("Чужой,") + inAndOut(127, QStringLiteral("sUb\\GHOST.txt")),
         {},
         {},
         true,
         53,
         "GHOST.txt",
         [](const QString& f) { manyFiles(in(f, "sub"), 50000); },
         "record 1",
         "error 53"},

        {"PathPastItsLength",
         QStringLiteral("Чужой,") + QString(5000, u'x'),
         {},
         {},
         true,
         53,
         "x...x",
         {},
         "x (5000 characters) (the path is 5000 characters long, more than 4096",
         "more than 4096"},
        // Just under the limits: a hundred names of 65 000 bytes fill the list, quickly.
        {"HundredLongestNames",
         QString(),
         {},
         {},
         true,
         53,
         "ghost.txt",
         [](const QString& f) {
             QFile file(in(f, "Vop_main.ini"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             for (int i = 0; i < 100; ++i)
                 file.write(QByteArray(65000, 'N') + QByteArray::number(i) + ",ghost.txt\r\n");
         },
         "record 1",
         "ghost.txt"},

        // A catalogue that is no file fails with 53 naming it; only none at all means the
        // bundled pack (which would play here, and the game would not stop).
        {"CatalogueIsAFolder",
         QString(),
         {},
         {},
         false,
         53,
         "Vop_main.ini",
         [](const QString& f) {
             QFile::remove(in(f, "Vop_main.ini"));
             ASSERT_TRUE(QDir(f).mkdir(QStringLiteral("Vop_main.ini")));
         },
         "folder",
         "folder"},
        {"CatalogueIsAPipe",
         QString(),
         {},
         {},
         false,
         53,
         "Vop_main.ini",
         [](const QString& f) {
             QFile::remove(in(f, "Vop_main.ini"));
             ASSERT_EQ(::mkfifo(QFile::encodeName(in(f, "VOP_MAIN.INI")).constData(), 0600), 0);
         },
         "named pipe",
         "named pipe"},
        {"CatalogueIsALinkToNothing",
         QString(),
         {},
         {},
         false,
         53,
         "Vop_main.ini",
         [](const QString& f) {
             QFile::remove(in(f, "Vop_main.ini"));
             ASSERT_TRUE(QFile::link(in(f, "gone.ini"), in(f, "Vop_main.ini")));
         },
         "link to nothing",
         "link to nothing"},

        // The report is one line, whatever a name holds; an empty path is named too.
        {"ControlCharactersInAPath",
         QStringLiteral("Чужой,en") + QChar(u'\0') + QStringLiteral("\x1b[2Jghost\x07.txt"),
         {},
         {},
         true,
         53,
         "en\\0\\x1b[2Jghost\\x07.txt",
         {},
         "record 1",
         "en\\0\\x1b[2Jghost"},
        {"EmptyPath",
         QStringLiteral(",\r\n"),
         {},
         {},
         true,
         53,
         "\"\"",
         {},
         "Vop_main.ini, record 1",
         "data file \"\""},
        {"TinyPngClaimingPastThePictureBudget",
         one,
         opponent(QStringLiteral("20")),
         tinyPngClaimingHugeSize(),
         true,
         481,
         "sheet.png (the picture is 16384 x 4096 pixels and takes 256 MB to load; the game "
         "allows a picture 64 MB",
         {},
         nullptr,
         "error 481, Invalid picture (the picture is 16384 x 4096 pixels"},
        {"CutMetafile",
         one,
         opponent(QStringLiteral("20")),
         dustmire::testing::emfWithBoxes({}, {{QRect(4, 4, 8, 8), 0xffff0000}}).chopped(10),
         true,
         481,
         "sheet.png (the metafile is cut short",
         {},
         nullptr,
         "error 481, Invalid picture (the metafile is cut short"},
        {"MetafileDescriptionOutsideItsHeader",
         one,
         opponent(QStringLiteral("20")),
         dustmire::testing::emfWithBoxes({}, {}).replace(64, 4, QByteArray("\xf0\0\0\0", 4)),
         true,
         481,
         "sheet.png (the metafile's header points outside itself",
         {},
         nullptr,
         "error 481, Invalid picture (the metafile's header points outside itself"},
        {"MetafileBrushRecordTooShortForItsBitmap",
         one,
         opponent(QStringLiteral("20")),
         dustmire::testing::emfWithRecordAfterHeader(
             dustmire::testing::emfWithBoxes({}, {}),
             QByteArray("\x5d\0\0\0\x0c\0\0\0\x01\0\0\0", 12)),
         true,
         481,
         "sheet.png (the metafile's bitmap record at byte 88 points outside itself",
         {},
         nullptr,
         "error 481, Invalid picture (the metafile's bitmap record"},
        {"MetafileFramePastThePictureBudget",
         one,
         opponent(QStringLiteral("20")),
         dustmire::testing::wmfWithBoxes({{0, 0}, {30000, 30000}, true, 96}, {}),
         true,
         481,
         "sheet.png (the picture is 30000 x 30000",
         {},
         nullptr,
         "error 481, Invalid picture (the picture is 30000 x 30000"},
    };
}

class BadInputs : public ::testing::TestWithParam<BadInput> {};

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST_P(BadInputs, StopTheGameWithTheReport) {
    const BadInput& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const bool missingCatalogue = std::string(c.name) == "MissingCatalogue";
    if (!missingCatalogue)
        write(dir.filePath(QStringLiteral("Vop_main.ini")), encodeCp1251(c.catalogue));
    if (!c.opponent.isEmpty())
        write(dir.filePath(QStringLiteral("opp.txt")), encodeCp1251(c.opponent));
    if (!c.picture.isEmpty()) {
        const bool bitmap = c.picture.startsWith("BM");
        write(dir.filePath(bitmap ? QStringLiteral("sheet.bmp") : QStringLiteral("sheet.png")),
              c.picture);
    }
    QStringList environment{QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    if (c.choose)
        environment << QStringLiteral("DUSTMIRE_CHOOSE_ROW=0");
    QString game = qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/dustmire");
    if (missingCatalogue) {
        // Away from any catalogue the game looks for its bundled pack next to itself; a copy
        // in a folder of its own has none, so it must stop with "File not found".
        QDir(dir.path()).mkdir(QStringLiteral("bin"));
        const QString copy = dir.filePath(QStringLiteral("bin/dustmire"));
        ASSERT_TRUE(QFile::copy(game, copy));
        game = copy;
    }
    if (c.plant)
        c.plant(dir.path());
    // Short enough to end a game that waits on a pipe, long enough for a loaded machine.
    const auto result = child::runChild(game, {}, dir.path(), environment, 15.0);

    ASSERT_TRUE(result.finished) << "the game did not stop";
    QString reportLine;
    for (const QString& line : result.standardError.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("Run-time error")))
            reportLine = line;
    std::printf("%s: exit %d after %.2f s (%.2f s of processor), peak %ld KB: %s\n", c.name,
                result.exitStatus, result.seconds, result.cpuSeconds, result.peakKilobytes,
                reportLine.left(300).toUtf8().constData());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("error %1").arg(c.errorNumber)))
        << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.contains(QString::fromUtf8(c.fileInReport)))
        << result.standardError.toStdString();
    if (c.placeInReport) {
        EXPECT_TRUE(result.standardError.contains(QString::fromUtf8(c.placeInReport)))
            << result.standardError.toStdString();
    }
    // One report, one line of plain text: no control character reaches the terminal.
    EXPECT_EQ(result.standardError.count(QStringLiteral("Run-time error")), 1)
        << result.standardError.toStdString();
    EXPECT_FALSE(result.standardError.contains(QChar(u'\0')) ||
                 result.standardError.contains(QChar(u'\x1b')))
        << result.standardError.toStdString();
#ifndef DUSTMIRE_SANITIZED
    // Sanitizers make the process slower and larger; the limits hold for the shipped build. The
    // time is the game's own processor time: another build on the machine stretches the clock,
    // not the work; a game held by a pipe or a device is caught by the limit above.
    EXPECT_LT(result.cpuSeconds, 2.0);
    EXPECT_LT(result.peakKilobytes, 200 * 1024);
#endif
    if (!c.checkerSays)
        return;
    // The pack checker says the same of the same pack, as quickly and as small.
    const QString checker =
        qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/dustmire-check");
    const auto checked = child::runChild(checker, {dir.path()}, dir.path(), {}, 15.0,
                                         /*captureStandardOutput=*/true);
    ASSERT_TRUE(checked.finished) << "the checker did not stop";
    std::printf("%s (checker): exit %d after %.2f s, peak %ld KB\n", c.name, checked.exitStatus,
                checked.seconds, checked.peakKilobytes);
    EXPECT_EQ(checked.exitStatus, 1);
    EXPECT_TRUE(checked.standardError.contains(QString::fromUtf8(c.checkerSays)))
        << checked.standardError.toStdString();
    EXPECT_FALSE(checked.standardError.contains(QChar(u'\0')) ||
                 checked.standardError.contains(QChar(u'\x1b')))
        << checked.standardError.toStdString();
#ifndef DUSTMIRE_SANITIZED
    EXPECT_LT(checked.cpuSeconds, 2.0);
    EXPECT_LT(checked.peakKilobytes, 200 * 1024);
#endif
}

INSTANTIATE_TEST_SUITE_P(Reliability, BadInputs, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });
