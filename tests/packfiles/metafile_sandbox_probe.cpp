// A planted metafile reader: the real reader's start-up and closing-off (packfiles/
// metafile_sandbox.h), with a drawing that tries what a hostile metafile would make a drawing
// library try. It reports, in one line on its error stream, what each attempt gave before the
// reader was closed off and after, what it inherited, and the input it was given.
#include "packfiles/metafile_sandbox.h"
#include "runtime/run_time_error.h"

#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

namespace {

QString outcome(int result) {
    if (result >= 0) {
        if (result != 1000)
            ::close(result);
        return QStringLiteral("ok");
    }
    return QString::fromLatin1(strerrorname_np(errno));
}

// Opening files, making sockets, running a program.
QString attempts(bool runProgram) {
    QStringList out;
    out << QStringLiteral("open=") + outcome(::open("/etc/passwd", O_RDONLY | O_CLOEXEC));
    out << QStringLiteral("openat=") +
               outcome(::openat(AT_FDCWD, "/etc/hostname", O_RDONLY | O_CLOEXEC));
    out << QStringLiteral("unix-socket=") + outcome(::socket(AF_UNIX, SOCK_STREAM, 0));
    out << QStringLiteral("inet-socket=") + outcome(::socket(AF_INET, SOCK_STREAM, 0));
    int pair[2];
    const int paired = ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    if (paired == 0)
        ::close(pair[1]);
    out << QStringLiteral("socketpair=") + outcome(paired == 0 ? pair[0] : -1);
    // Signal 0 asks only whether the game could be signalled.
    out << QStringLiteral("signal-game=") +
               outcome(::syscall(SYS_tgkill, ::getppid(), ::getppid(), 0) == 0 ? 1000 : -1);
    if (runProgram) {
        // Were it let through, the probe would become `true` and report nothing.
        char* argv[] = {const_cast<char*>("true"), nullptr};
        ::execve("/bin/true", argv, environ);
        out << QStringLiteral("exec=") + QString::fromLatin1(strerrorname_np(errno));
    }
    return out.join(QLatin1Char(' '));
}

QString inherited() {
    // The reader's own (Qt's event descriptors, the fonts it opened), each with what it is.
    QStringList open;
    for (int fd = 3; fd < 1024; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1)
            continue;
        char target[4096] = {};
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        open << QStringLiteral("%1:%2").arg(fd).arg(
            length > 0 ? QString::fromLocal8Bit(target, length) : QStringLiteral("?"));
    }
    char folder[4096] = {};
    const QString cwd = ::getcwd(folder, sizeof folder) ? QString::fromLocal8Bit(folder) : "?";
    QStringList names;
    for (char** entry = environ; *entry; ++entry) {
        const QString name = QString::fromLocal8Bit(*entry);
        if (!name.contains(QLatin1String("SAN_OPTIONS="))) // sanitized builds hand these on
            names << name;
    }
    return QStringLiteral("fds=%1 cwd=%2 env=%3")
        .arg(open.isEmpty() ? QStringLiteral("none") : open.join(QLatin1Char(',')), cwd,
             names.join(QLatin1Char(',')));
}

} // namespace

int main(int argc, char** argv) {
    const QString before = attempts(false);
    return dustmire::runMetafileReader(argc, argv, [&](const QByteArray& input) -> QImage {
        const QString report = QStringLiteral("before[%1] after[%2] %3 input=%4")
                                   .arg(before, attempts(true), inherited())
                                   .arg(input.size());
        throw dustmire::RunTimeError(dustmire::ErrorNumber::InvalidPicture, {}, report);
    });
}
