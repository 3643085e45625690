// The metafile reader's process: closed off with a seccomp filter once it has what it needs.
#include "packfiles/metafile_sandbox.h"

#include "packfiles/metafile_header.h"
#include "pixels/picture_budget.h"
#include "runtime/run_time_error.h"

#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QRawFont>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace dustmire {

namespace {

// Calls that reach anything outside the process: files by name, sockets, programs, other
// processes, namespaces, mounts, and io_uring, which would open files past the filter.
constexpr const char* deniedCalls[] = {
    "open",
    "openat",
    "openat2",
    "creat",
    "open_by_handle_at",
    "name_to_handle_at",
    "socket",
    "socketpair",
    "connect",
    "bind",
    "listen",
    "accept",
    "accept4",
    "execve",
    "execveat",
    "ptrace",
    "process_vm_readv",
    "process_vm_writev",
    "pidfd_open",
    "pidfd_getfd",
    "kill",
    "mkdir",
    "mkdirat",
    "mknod",
    "mknodat",
    "unlink",
    "unlinkat",
    "rmdir",
    "rename",
    "renameat",
    "renameat2",
    "link",
    "linkat",
    "symlink",
    "symlinkat",
    "chmod",
    "fchmodat",
    "chown",
    "lchown",
    "fchownat",
    "truncate",
    "mount",
    "umount2",
    "chroot",
    "pivot_root",
    "setns",
    "unshare",
    "fsopen",
    "fsmount",
    "fspick",
    "open_tree",
    "move_mount",
    "io_uring_setup",
    "io_uring_enter",
    "io_uring_register",
    "bpf",
    "perf_event_open",
    "userfaultfd",
    "keyctl",
    "add_key",
    "request_key",
    "inotify_init",
    "inotify_init1",
    "fanotify_init",
};

void writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 20)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= written;
    }
}

// The input, whole: a pipe gives it a piece at a time.
QByteArray readInput(bool& tooLarge) {
    QByteArray bytes;
    char piece[1 << 16];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(piece, got);
        if (bytes.size() > maxMetafileBytes) {
            tooLarge = true;
            break;
        }
    }
    return bytes;
}

// The families the drawing's text is given (metafile_svg.h), opened while files can be: a
// font's file stays open with its face, which later sizes of the same font share.
std::vector<QRawFont> openFonts() {
    std::vector<QRawFont> fonts;
    for (const char* family : {"sans-serif", "serif", "monospace"})
        for (bool bold : {false, true})
            for (bool italic : {false, true}) {
                QFont font(QString::fromLatin1(family));
                font.setBold(bold);
                font.setItalic(italic);
                font.setPixelSize(16);
                fonts.push_back(QRawFont::fromFont(font));
            }
    return fonts;
}

// libemf2svg converts the metafile's UTF-16 text with iconv, which loads its converter from a
// file at first use; held open here, it is loaded before the process is closed off.
void openConverters() {
    static const iconv_t converters[] = {iconv_open("UTF-8", "UTF-16LE"),
                                         iconv_open("UTF-16LE", "UTF-8")};
    (void)converters;
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

[[noreturn]] void fail(const char* reason) {
    std::fprintf(stderr, "%s\n", reason);
    std::fflush(stderr);
    std::_Exit(2);
}

} // namespace

void closeInheritedDescriptors() {
    if (::close_range(3, ~0u, 0) == 0)
        return;
    rlimit open{};
    ::getrlimit(RLIMIT_NOFILE, &open);
    const long last = open.rlim_cur == RLIM_INFINITY ? 65536 : long(open.rlim_cur);
    for (long fd = 3; fd < last; ++fd)
        ::close(int(fd));
}

bool closeOffProcess() {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter)
        return false;
    bool ok = true;
    for (const char* name : deniedCalls) {
        const int call = seccomp_syscall_resolve_name(name);
        if (call != __NR_SCMP_ERROR)
            ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0) == 0;
    }
    // Signals and limits for itself only: the C library's raise and abort name their own
    // process, and its rlimit calls the process 0.
    const scmp_datum_t self = scmp_datum_t(::getpid());
    for (const char* name : {"tgkill", "rt_sigqueueinfo", "rt_tgsigqueueinfo"})
        ok = ok &&
             seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), seccomp_syscall_resolve_name(name), 1,
                              scmp_arg_cmp{0, SCMP_CMP_NE, self, 0}) == 0;
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(tkill), 0) == 0;
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(prlimit64), 1,
                                scmp_arg_cmp{0, SCMP_CMP_NE, 0, 0}) == 0;
    // New threads, but no new namespaces; clone3 hides its flags from the filter, so the C
    // library is told it is missing and falls back to clone.
    ok = ok &&
         seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                          scmp_arg_cmp{0, SCMP_CMP_MASKED_EQ, CLONE_NEWUSER, CLONE_NEWUSER}) == 0;
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    // Calls made in another architecture's numbering kill the process.
    ok = ok && seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0;
    ok = ok && seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}

int runMetafileReader(int argc, char** argv,
                      const std::function<QImage(const QByteArray& input)>& draw) {
    closeInheritedDescriptors();
    if (::chdir("/") != 0)
        fail("the metafile reader cannot work in /");
    ::clearenv();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's warnings say nothing the game could use; the reason for a failure is the last line.
    qInstallMessageHandler(quiet);
    QGuiApplication application(argc, argv);
    QImageReader::setAllocationLimit(pictureBudgetMegabytes);
    QImageReader::supportedImageFormats(); // the image plugins are found now, while they can be
    const std::vector<QRawFont> fonts = openFonts();
    openConverters();

    bool tooLarge = false;
    const QByteArray input = readInput(tooLarge);
    if (tooLarge)
        fail("the metafile is too large");
    if (!closeOffProcess())
        fail("the metafile reader cannot close itself off (seccomp)");
    try {
        const QImage image = draw(input);
        char head[8];
        qToLittleEndian<quint32>(quint32(image.width()), head);
        qToLittleEndian<quint32>(quint32(image.height()), head + 4);
        writeAll(STDOUT_FILENO, head, 8);
        writeAll(STDOUT_FILENO, reinterpret_cast<const char*>(image.constBits()),
                 image.sizeInBytes());
        return 0;
    } catch (const RunTimeError& error) {
        fail(qPrintable(error.detail().isEmpty() ? QStringLiteral("the metafile cannot be drawn")
                                                 : error.detail()));
    }
}

} // namespace dustmire
