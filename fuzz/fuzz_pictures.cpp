// Feeds raw bytes to the picture chain as the game runs it: the file written into a folder of the
// target's own, then the gate, the one decoder it chooses and the budget (loadPicture). Metafiles
// go to the reader child, which has campaigns of its own; they return at once here.
#include "packfiles/picture_kinds.h"
#include "packfiles/pictures.h"
#include "pixels/decoded_rows.h"
#include "pixels/picture_budget.h"
#include "runtime/run_time_error.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    // As the game sets it at its start, before any reading thread.
    QImageReader::setAllocationLimit(dustmire::pictureBudgetMegabytes);
    return 0;
}

namespace {

// The target's own folder, the current one while an input is read (the game reads its pack from
// the current folder); libFuzzer's own files stay where it was started.
class InOwnFolder {
public:
    InOwnFolder() : m_started(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        static QTemporaryDir folder;
        check(m_started >= 0 && folder.isValid() && ::chdir(folder.path().toLocal8Bit()) == 0);
    }
    ~InOwnFolder() {
        check(::fchdir(m_started) == 0);
        ::close(m_started);
    }
    InOwnFolder(const InOwnFolder&) = delete;
    InOwnFolder& operator=(const InOwnFolder&) = delete;

private:
    int m_started;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (dustmire::pictureKind(bytes.left(64)) == dustmire::PictureKind::Metafile)
        return 0;
    const InOwnFolder inOwnFolder;
    {
        QFile file(QStringLiteral("sheet"));
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(bytes) == bytes.size());
    }
    // Its rows told as the game's reading has them told: a decoder that says it can no longer fail
    // must not fail.
    bool settled = false;
    dustmire::DecodedRows rows;
    rows.whenSettled([&settled] { settled = true; });
    try {
        const dustmire::Surface surface = dustmire::loadPicture(QStringLiteral("sheet"), &rows);
        const QImage& image = surface.image();
        check(image.format() == QImage::Format_RGB32);
        check(image.sizeInBytes() <= dustmire::pictureBudgetBytes);
        // Every pixel opaque: transparency became black.
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                check(qAlpha(line[x]) == 255);
        }
    } catch (const dustmire::RunTimeError& error) {
        check(!settled);
        check(error.number() == dustmire::ErrorNumber::InvalidPicture ||
              error.number() == dustmire::ErrorNumber::OutOfMemory);
        check(error.place().file == QStringLiteral("sheet"));
        check(!error.detail().isEmpty());
    }
    rows.end();
    return 0;
}
