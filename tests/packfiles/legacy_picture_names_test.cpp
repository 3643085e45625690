// Sprite sheets whose names on disk are the bytes of code page 1251, in a folder named so too:
// every way a picture is read (Qt's readers, our bitmap reader, the metafile reader) reads the
// file the game found, never its name as text.
#include "packfiles/metafile_writers.h"
#include "packfiles/pictures.h"

#include "raw_files.h"
#include "runtime/cp1251.h"
#include "temp_folder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace dustmire {
namespace {

constexpr QRgb red = 0xffff0000;
constexpr QRgb black = 0xff000000;

QByteArray png() {
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(black);
    image.setPixel(1, 1, red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A bitmap with the old 12-byte header, 8 bits a pixel and a palette of two colours: 4 x 2,
// red at (1, 1), stored bottom-up.
QByteArray oldBitmap() {
    QByteArray bmp("BM");
    testing::putLittle(bmp, 14 + 12 + 6 + 8, 4);
    testing::putLittle(bmp, 0, 4);
    testing::putLittle(bmp, 14 + 12 + 6, 4);
    testing::putLittle(bmp, 12, 4);
    for (const int value : {4, 2, 1, 8})
        testing::putLittle(bmp, static_cast<quint32>(value), 2);
    bmp += QByteArray("\0\0\0\0\0\xff", 6);   // black, red (blue, green, red)
    bmp += QByteArray("\0\1\0\0\0\0\0\0", 8); // the bottom row first
    return bmp;
}

TEST(LegacyNames, EveryKindOfSheetLoadsFromAFolderNamedInCodePage1251) {
    const struct {
        const char* route;
        QString name; // as the data file names it; on disk in code page 1251
        QByteArray bytes;
        QSize size;
        QPoint redAt;
    } cases[] = {
        {"Qt's reader", QStringLiteral("Монстры\\Крыса.png"), png(), {4, 2}, {1, 1}},
        {"our bitmap reader", QStringLiteral("Монстры\\Крыса.bmp"), oldBitmap(), {4, 2}, {1, 1}},
        {"the metafile reader",
         QStringLiteral("Монстры\\Крыса.wmf"),
         testing::wmfWithBoxes(testing::WmfLayout{}, {{QRect(20, 10, 40, 30), red}}),
         {200, 100},
         {30, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        testing::TempCurrentFolder folder;
        QString onDisk = c.name;
        onDisk.replace(QLatin1Char('\\'), QLatin1Char('/'));
        testing::writeRaw(encodeCp1251(onDisk), c.bytes);
        // Another letter case, as a data file of that era may give it.
        const Surface sheet = loadPicture(c.name.toUpper());
        ASSERT_EQ(sheet.size(), c.size);
        EXPECT_EQ(sheet.image().pixel(c.redAt), red);
        EXPECT_EQ(sheet.image().pixel(0, 0), black);
        testing::emptyRawFolder(QFile::encodeName(folder.path()));
    }
}

} // namespace
} // namespace dustmire
