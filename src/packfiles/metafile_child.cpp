// Loading a metafile sheet through the metafile reader, a child process with limits.
#include "packfiles/metafile_child.h"

#include "packfiles/metafile_header.h"
#include "pixels/picture_budget.h"
#include "runtime/run_time_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dustmire {

namespace {

// Every failure of the metafile loader ends here, as the invalid-picture run-time error naming
// `path`, with `why` as its detail.
[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw RunTimeError(ErrorNumber::InvalidPicture, ErrorPlace{path}, why);
}

// Takes the game's folder from the running application, or, with none, from the target of
// /proc/self/exe, whose parent folder is then used. The reader beside the game wins when it is
// executable; otherwise the path under the private library folder is returned unchecked, and
// loadMetafileWith refuses it if it is not executable.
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

// How much of the reader's error stream is kept: its end, where the reason is.
constexpr qsizetype keptErrorBytes = 4096;

// The reader's last words on its error stream, one line, kept short.
QString readerReason(const QByteArray& tail) {
    // Keeps only the last line of the trimmed stream, at most 300 characters, with control
    // characters shown as '?'; "warn\nbad record\n" gives "bad record".
    QString text = QString::fromUtf8(tail).trimmed();
    text = text.section(QLatin1Char('\n'), -1).left(300);
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return text;
}

// The whole file, read a piece at a time, or 481 saying which limit it passed.
QByteArray readWhole(QIODevice& file, const QString& path) {
    // Throws, so each call ends the read; the limit is shown in whole megabytes.
    const auto tooLarge = [&](qint64 size) {
        refuse(path, QStringLiteral("the metafile holds %1 bytes; at most %2 MB are read")
                         .arg(size)
                         .arg(maxMetafileBytes / (1024 * 1024)));
    };
    // A device that knows its size is refused before any byte is read, and its buffer is reserved
    // once.
    if (!file.isSequential() && file.size() > maxMetafileBytes)
        tooLarge(file.size());
    QByteArray bytes;
    if (!file.isSequential())
        bytes.reserve(qsizetype(file.size()));
    for (;;) {
        // At most 1 MiB a step, and never more than one byte past the limit: with the limit L
        // already read, `want` is 1, and one more byte proves the file too large.
        const qint64 want = std::min<qint64>(1 << 20, maxMetafileBytes + 1 - bytes.size());
        const qsizetype had = bytes.size();
        bytes.resize(had + qsizetype(want));
        const qint64 got = file.read(bytes.data() + had, want);
        if (got < 0)
            refuse(path, QStringLiteral("the metafile cannot be read: %1").arg(file.errorString()));
        bytes.resize(had + qsizetype(got));
        // A sequential device has no size, so the count read so far is reported, at most the limit
        // plus one.
        if (bytes.size() > maxMetafileBytes)
            tooLarge(file.isSequential() ? bytes.size() : file.size());
        // A read of 0 bytes is the end of the data; an error was refused above.
        if (got == 0)
            return bytes;
    }
}

// Owns one descriptor, -1 for none, and closes it once, on close() or destruction; it cannot be
// copied, so no descriptor is closed twice.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// The reader, started with its standard input a socket (written without SIGPIPE), its output
// and error streams pipes, in `/`, with no environment and no descriptor of the game.
class Reader {
public:
    Reader(const QString& program, const QString& path) {
        int input[2] = {-1, -1}, output[2] = {-1, -1}, error[2] = {-1, -1};
        // Every descriptor is close-on-exec; the child gets only the three ends moved onto 0, 1
        // and 2. The input is a socket so that send can use MSG_NOSIGNAL.
        const bool made = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) == 0 &&
                          ::pipe2(output, O_CLOEXEC) == 0 && ::pipe2(error, O_CLOEXEC) == 0;
        // The child's ends are owned here and closed when the constructor returns or throws, so
        // once the reader exits its output and error streams reach end of file in the game.
        Descriptor childIn(input[1]), childOut(output[1]), childErr(error[1]);
        m_in.fd = input[0];
        m_out.fd = output[0];
        m_err.fd = error[0];
        // The ends are owned before this check, so the pieces that were made are closed when it
        // throws.
        if (!made)
            refuse(path, QStringLiteral("no pipes for the metafile reader"));

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, childIn.fd, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, childOut.fd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, childErr.fd, STDERR_FILENO);
        // The reader inherits no descriptor from 3 up.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        posix_spawn_file_actions_addchdir_np(&actions, "/");
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        // An empty signal mask and default handling of every signal, whatever the game blocks or
        // ignores.
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        const QByteArray file = QFile::encodeName(program);
        std::vector<QByteArray> environment;
#ifdef DUSTMIRE_SANITIZED
        // A sanitized build hands its sanitizers' settings on.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "MSAN_OPTIONS"})
            if (qEnvironmentVariableIsSet(name))
                environment.push_back(QByteArray(name) + '=' + qgetenv(name));
#endif
        // Null-terminated and pointing into `environment`, which must outlive posix_spawn; it is
        // empty unless the build is sanitized.
        std::vector<char*> envp;
        for (QByteArray& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        // argv[0] is the reader's name, whatever path it was started from.
        char* argv[] = {const_cast<char*>(metafileReaderName), nullptr};
        const int failed =
            ::posix_spawn(&m_pid, file.constData(), &actions, &attributes, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        // m_pid is reset so that neither kill nor the destructor acts on a process that never ran.
        if (failed != 0) {
            m_pid = -1;
            refuse(path, QStringLiteral("the metafile reader %1 did not start").arg(program));
        }
        // Set before it is given a byte: until then it only starts.
        const rlimit noCore{0, 0};
        ::prlimit(m_pid, RLIMIT_CORE, &noCore, nullptr);
        // 3 s of CPU time is the soft limit, with SIGXCPU; 4 s is the hard one, with SIGKILL.
        const rlimit seconds{3, 4};
        ::prlimit(m_pid, RLIMIT_CPU, &seconds, nullptr);
#ifndef DUSTMIRE_SANITIZED
        // Sanitizers reserve far more address space than they use.
        const rlimit space{rlim_t(metafileReaderAddressSpace), rlim_t(metafileReaderAddressSpace)};
        ::prlimit(m_pid, RLIMIT_AS, &space, nullptr);
#endif
        // The game's ends never block, so the poll loop alone decides how long it waits.
        for (int fd : {m_in.fd, m_out.fd, m_err.fd})
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    // A reader still running when an error is thrown mid-read is killed and waited for, leaving no
    // zombie.
    ~Reader() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            reap(true);
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Waits for the reader to end, once its streams are closed; true once it has.
    bool reap(bool block) {
        // Already reaped, or never started.
        if (m_pid <= 0)
            return true;
        pid_t got;
        // Retried when a signal interrupts; with WNOHANG a reader still running gives 0.
        do
            got = ::waitpid(m_pid, &m_status, block ? 0 : WNOHANG);
        while (got < 0 && errno == EINTR);
        if (got == 0)
            return false;
        // Reaped: m_status now holds how it ended, and kill and the destructor do nothing.
        m_pid = -1;
        return true;
    }
    void kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            reap(true);
        }
    }

    // m_in is the game's end of the socket, m_out and m_err the read ends of the pipes; each is -1
    // once closed.
    Descriptor m_in, m_out, m_err;
    pid_t m_pid = -1;
    int m_status = 0;
};

} // namespace

QImage loadMetafile(QIODevice& file, const QString& path) {
    // The reader is found afresh for each metafile.
    return loadMetafileWith(readerPath(), file, path);
}

// Any file that is no metafile, has a broken frame or exceeds the budget is refused before a
// process is started.
QImage loadMetafileWith(const QString& program, QIODevice& file, const QString& path) {
    const QByteArray bytes = readWhole(file, path);
    const MetafileFrame frame = readMetafileFrame(bytes, path);
    checkPictureBudget(path, frame.pixels, QImage::Format_RGB32);

    if (!QFileInfo(program).isExecutable())
        refuse(
            path,
            QStringLiteral("the metafile reader %1 is not installed with the game").arg(program));
    // The pixel rows arrive straight in this image's bits.
    QImage image(frame.pixels, QImage::Format_RGB32);
    if (image.isNull())
        refuse(path, QStringLiteral("no memory for the metafile's pixels"));

    // Started before the spawn, so the reader's start-up counts against its time.
    QElapsedTimer clock;
    clock.start();
    Reader reader(program, path);

    // The reply: width and height (32 bits each, little-endian), then the rows of pixels. The
    // error stream is read as it comes, and only its end kept.
    char head[8];
    // The header plus 4 bytes a pixel: a 100 x 50 frame expects 8 + 20000 = 20008 bytes.
    const qint64 expected = 8 + image.sizeInBytes();
    qint64 received = 0, sent = 0;
    QByteArray errorTail;
    bool tooLong = false, tooMuch = false;
    const auto tooLongReason = [] {
        return QStringLiteral("drawing the metafile took longer than %1 s")
            .arg(metafileReaderMilliseconds / 1000.0);
    };
    // Goes on until both streams are closed and the reader is reaped; the input is not waited for,
    // because unsent bytes no longer matter once the reader has gone.
    while (reader.m_out.fd >= 0 || reader.m_err.fd >= 0 || !reader.reap(false)) {
        const qint64 left = metafileReaderMilliseconds - clock.elapsed();
        if (left <= 0) {
            tooLong = true;
            break;
        }
        pollfd watched[3];
        nfds_t count = 0;
        if (reader.m_in.fd >= 0)
            watched[count++] = {reader.m_in.fd, POLLOUT, 0};
        if (reader.m_out.fd >= 0)
            watched[count++] = {reader.m_out.fd, POLLIN, 0};
        if (reader.m_err.fd >= 0)
            watched[count++] = {reader.m_err.fd, POLLIN, 0};
        // With its streams closed, the reader is only waited for.
        const int wait = count == 0 ? int(std::min<qint64>(left, 5)) : int(left);
        // Nothing left to watch: it sleeps at most 5 ms, then checks again whether the reader has
        // ended.
        if (count == 0) {
            ::usleep(useconds_t(wait) * 1000);
            continue;
        }
        if (::poll(watched, count, wait) < 0 && errno != EINTR)
            break;
        for (nfds_t i = 0; i < count; ++i) {
            if (watched[i].revents == 0)
                continue;
            const int fd = watched[i].fd;
            // Each ready turn sends as much of the rest as the socket takes; `sent` advances by
            // partial writes.
            if (fd == reader.m_in.fd) {
                const ssize_t written =
                    ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
                if (written > 0)
                    sent += written;
                // Closing the input tells the reader its file is complete.
                if ((written < 0 && errno != EAGAIN && errno != EINTR) || sent == bytes.size())
                    reader.m_in.close(); // all given, or the reader stopped reading
            } else if (fd == reader.m_out.fd) {
                char spill[4096];
                // The first 8 bytes fill `head`, the next ones the image, any beyond `expected`
                // the scratch buffer; at received 5, 3 bytes go to head + 5.
                char* into = received < 8 ? head + received
                             : received < expected
                                 ? reinterpret_cast<char*>(image.bits()) + (received - 8)
                                 : spill;
                // Each read stops at the edge of its target, so neither head nor the image is
                // overrun.
                const qint64 room = received < 8          ? 8 - received
                                    : received < expected ? expected - received
                                                          : qint64(sizeof spill);
                const ssize_t got = ::read(fd, into, size_t(room));
                if (got > 0)
                    received += got;
                else if (got == 0 || (errno != EAGAIN && errno != EINTR))
                    reader.m_out.close();
                // One byte past the expected count is enough to stop.
                tooMuch = received > expected;
            } else {
                char piece[4096];
                const ssize_t got = ::read(fd, piece, sizeof piece);
                if (got > 0) {
                    errorTail.append(piece, got);
                    // Only the last 4096 bytes stay, where the reader's reason is.
                    if (errorTail.size() > keptErrorBytes)
                        errorTail.remove(0, errorTail.size() - keptErrorBytes);
                } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                    reader.m_err.close();
                }
            }
        }
        if (tooMuch)
            break;
    }
    // The reader is killed and reaped before the error is thrown.
    if (tooLong || tooMuch) {
        reader.kill();
        if (tooLong)
            refuse(path, tooLongReason());
        refuse(path, QStringLiteral("the metafile reader gave more pixels than the frame holds"));
    }
    if (!reader.reap(false)) { // the loop stopped on a failed poll
        reader.kill();
        refuse(path, QStringLiteral("the metafile reader could not be followed"));
    }
    // Valid here: reap returned true after waiting.
    const int status = reader.m_status;
    // Killed by a signal, the CPU limit's among them.
    if (WIFSIGNALED(status))
        refuse(path, QStringLiteral("the metafile reader failed on this file"));
    // A nonzero exit carries the reader's last line when it wrote one.
    if (WEXITSTATUS(status) != 0) {
        const QString reason = readerReason(errorTail);
        refuse(path, reason.isEmpty() ? QStringLiteral("the metafile cannot be drawn") : reason);
    }
    // The byte count and the reply's width and height must all match the frame, or the image would
    // hold rows of another picture.
    if (received != expected || qFromLittleEndian<quint32>(head) != quint32(frame.pixels.width()) ||
        qFromLittleEndian<quint32>(head + 4) != quint32(frame.pixels.height()))
        refuse(path, QStringLiteral("the metafile reader gave a picture of another size"));
    return image;
}

} // namespace dustmire
