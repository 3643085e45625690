// Loading a metafile sheet through the metafile reader, a child process with limits.
#include "packfiles/metafile_child.h"

#include "packfiles/metafile_header.h"
#include "pixels/picture_budget.h"
#include "runtime/run_time_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <sys/resource.h>

namespace dustmire {

namespace {

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw RunTimeError(ErrorNumber::InvalidPicture, ErrorPlace{path}, why);
}

QString readerPath() {
    const QString folder = QCoreApplication::instance()
                               ? QCoreApplication::applicationDirPath()
                               : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QDir binary(QCoreApplication::instance() ? folder : QFileInfo(folder).path());
    // Beside the game in the build tree; in the game's private library folder once installed.
    const QString beside = binary.filePath(QLatin1String(metafileReaderName));
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QDir::cleanPath(binary.filePath(QStringLiteral(DUSTMIRE_PRIVATE_FROM_BIN "/") +
                                           QLatin1String(metafileReaderName)));
}

// The reader's last words on its error stream, one line, kept short.
QString readerReason(QProcess& reader) {
    QString text = QString::fromUtf8(reader.readAllStandardError()).trimmed();
    text = text.section(QLatin1Char('\n'), -1).left(300);
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return text;
}

} // namespace

QImage loadMetafile(QIODevice& file, const QString& path) {
    return loadMetafileWith(readerPath(), file, path);
}

QImage loadMetafileWith(const QString& program, QIODevice& file, const QString& path) {
    if (file.size() > maxMetafileBytes)
        refuse(path, QStringLiteral("the metafile holds %1 bytes; at most %2 MB are read")
                         .arg(file.size())
                         .arg(maxMetafileBytes / (1024 * 1024)));
    const QByteArray bytes = file.read(maxMetafileBytes);
    const MetafileFrame frame = readMetafileFrame(bytes, path);
    checkPictureBudget(path, frame.pixels, QImage::Format_RGB32);

    if (!QFileInfo(program).isExecutable())
        refuse(
            path,
            QStringLiteral("the metafile reader %1 is not installed with the game").arg(program));
    QImage image(frame.pixels, QImage::Format_RGB32);
    if (image.isNull())
        refuse(path, QStringLiteral("no memory for the metafile's pixels"));

    QProcess reader;
    reader.setProgram(program);
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    reader.setChildProcessModifier([] {
        // Only calls that are safe between fork and exec.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const rlimit seconds{3, 4};
        setrlimit(RLIMIT_CPU, &seconds);
#ifndef DUSTMIRE_SANITIZED
        // AddressSanitizer reserves far more address space than it uses.
        const rlimit space{rlim_t(metafileReaderAddressSpace), rlim_t(metafileReaderAddressSpace)};
        setrlimit(RLIMIT_AS, &space);
#endif
    });
    QElapsedTimer clock;
    clock.start();
    reader.start(QIODevice::ReadWrite);
    if (!reader.waitForStarted(metafileReaderMilliseconds))
        refuse(path, QStringLiteral("the metafile reader %1 did not start").arg(program));
    reader.write(bytes);
    reader.closeWriteChannel();

    // The reply: width and height (32 bits each, little-endian), then the rows of pixels.
    const qint64 expected = 8 + image.sizeInBytes();
    QByteArray head;
    qint64 received = 0;
    bool tooLong = false;
    while (reader.state() != QProcess::NotRunning || reader.bytesAvailable() > 0) {
        const qint64 left = metafileReaderMilliseconds - clock.elapsed();
        if (left <= 0) {
            tooLong = true;
            break;
        }
        if (reader.bytesAvailable() == 0 && !reader.waitForReadyRead(int(left)) &&
            reader.state() != QProcess::NotRunning && reader.bytesAvailable() == 0)
            continue;
        while (reader.bytesAvailable() > 0) {
            if (received < 8) {
                head += reader.read(8 - received);
                received = head.size();
                continue;
            }
            if (received >= expected) {
                received += reader.readAll().size();
                break;
            }
            const qint64 got = reader.read(reinterpret_cast<char*>(image.bits()) + (received - 8),
                                           expected - received);
            if (got <= 0)
                break;
            received += got;
        }
        if (received > expected)
            break;
    }
    if (tooLong || received > expected) {
        reader.kill();
        reader.waitForFinished(1000);
        if (tooLong)
            refuse(path, QStringLiteral("drawing the metafile took longer than %1 s")
                             .arg(metafileReaderMilliseconds / 1000.0));
        refuse(path, QStringLiteral("the metafile reader gave more pixels than the frame holds"));
    }
    reader.waitForFinished(int(qMax<qint64>(1, metafileReaderMilliseconds - clock.elapsed())));
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished(1000);
        refuse(path, QStringLiteral("drawing the metafile took longer than %1 s")
                         .arg(metafileReaderMilliseconds / 1000.0));
    }
    if (reader.exitStatus() == QProcess::CrashExit)
        refuse(path, QStringLiteral("the metafile reader failed on this file"));
    if (reader.exitCode() != 0) {
        const QString reason = readerReason(reader);
        refuse(path, reason.isEmpty() ? QStringLiteral("the metafile cannot be drawn") : reason);
    }
    const bool whole = received == expected && head.size() == 8;
    if (!whole || qFromLittleEndian<quint32>(head.constData()) != quint32(frame.pixels.width()) ||
        qFromLittleEndian<quint32>(head.constData() + 4) != quint32(frame.pixels.height()))
        refuse(path, QStringLiteral("the metafile reader gave a picture of another size"));
    return image;
}

} // namespace dustmire
