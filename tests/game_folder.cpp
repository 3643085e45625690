// A small opponent pack in a temporary folder, made the current folder for one test.
#include "game_folder.h"

#include "runtime/cp1251.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace dustmire::testing {

namespace {

// A sheet of `frames` columns by 12 wound rows of w x h frames, each frame a coloured block
// on black (the transparent colour).
QImage makeSheet(int w, int h, int frames, QRgb colour) {
    // The sheet is `frames` frames wide and 12 frames tall, so 64 x 80 frames with 4 of them give
    // a 256 x 960 image.
    QImage sheet(w * frames, h * 12, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    // Each frame keeps a 4-pixel black border on every side. For a 64 x 80 frame the block covers
    // x 4..59 and y 4..75, so every frame has transparent edges around a solid block.
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < frames; ++col)
            for (int y = 4; y < h - 4; ++y)
                for (int x = 4; x < w - 4; ++x)
                    sheet.setPixel(col * w + x, row * h + y, colour);
    return sheet;
}

QByteArray dataFile(int w, int h, int speed, int frames, int health, const QString& picture) {
    const QString text = QStringLiteral("Width    =%1\r\nHeight   =%2\r\nSpeed    =%3\r\n"
                                        "Frames   =%4\r\nHealth   =%5\r\nPicture  =%6\r\n")
                             .arg(w)
                             .arg(h)
                             .arg(speed)
                             .arg(frames)
                             .arg(health)
                             .arg(picture);
    return encodeCp1251(text);
}

} // namespace

// The old current folder is taken in the initializer, before `setCurrent`, so the destructor can
// put it back. Every file is written through `m_dir.filePath` because the current folder only
// changes in the last step.
GameFolder::GameFolder() : m_previous(QDir::currentPath()) {
    write(QStringLiteral("Vop_main.ini"),
          encodeCp1251(QStringLiteral("\"Чужой\",\"alien1.txt\"\r\nМонстр,monstr2.txt\r\n")));
    write(QStringLiteral("alien1.txt"), dataFile(64, 80, 20, 4, 150, QStringLiteral("alien.bmp")));
    write(QStringLiteral("monstr2.txt"), dataFile(48, 60, 30, 3, 90, QStringLiteral("monstr.bmp")));
    // `QImage::save` picks the format from the ".bmp" suffix. The sheets match the Width, Height
    // and Frames written into each data file.
    makeSheet(64, 80, 4, qRgb(200, 40, 40)).save(m_dir.filePath(QStringLiteral("alien.bmp")));
    makeSheet(48, 60, 3, qRgb(40, 40, 200)).save(m_dir.filePath(QStringLiteral("monstr.bmp")));
    QDir::setCurrent(m_dir.path());
}

GameFolder::~GameFolder() {
    QDir::setCurrent(m_previous);
}

// A failed open or a short write is reported with `ADD_FAILURE`. The failure does not stop the
// test, so the test can still report its own checks.
void GameFolder::write(const QString& name, const QByteArray& bytes) const {
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << name.toStdString();
}

// The result of `QFile::remove` is ignored, so removing a file that is not there passes quietly.
void GameFolder::remove(const QString& name) const {
    QFile::remove(m_dir.filePath(name));
}

} // namespace dustmire::testing
