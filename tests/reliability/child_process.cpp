// Runs a child process with fork and exec, and reads its own peak memory with wait4.
#include "child_process.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dustmire::child {

// Forks, sends the child's standard error into a pipe, then polls every 5 ms: each round drains
// the pipe and checks with a non-blocking wait4 for the child's end, until it exits or the time
// limit passes.
ChildResult runChild(const QString& program, const QStringList& arguments, const QString& folder,
                     const QStringList& environment, double limitSeconds,
                     bool captureStandardOutput) {
    ChildResult result;
    int errPipe[2];
    // When no pipe can be made, the default result comes back: not finished, exit status -1.
    if (pipe2(errPipe, O_CLOEXEC) != 0)
        return result;
    const QByteArray programBytes = program.toLocal8Bit();
    const QByteArray folderBytes = folder.toLocal8Bit();
    std::vector<QByteArray> argBytes{programBytes};
    for (const auto& a : arguments)
        argBytes.push_back(a.toLocal8Bit());
    std::vector<QByteArray> envBytes;
    for (const auto& e : environment)
        envBytes.push_back(e.toLocal8Bit());
    // argv points into argBytes, which must outlive execv; argv[0] is the program path and the
    // list ends with nullptr.
    std::vector<char*> argv;
    for (auto& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(errPipe[1], STDERR_FILENO);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        // With capture on, standard output and standard error share one pipe, so their bytes
        // arrive interleaved in the order written.
        dup2(captureStandardOutput ? errPipe[1] : null, STDOUT_FILENO);
        if (chdir(folderBytes.constData()) != 0)
            _exit(127);
        for (auto& e : envBytes)
            putenv(e.data());
        execv(programBytes.constData(), argv.data());
        _exit(127);
    }
    close(errPipe[1]);
    // Non-blocking, so an empty pipe ends the drain loop instead of stalling the poll.
    fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
    QByteArray errors;
    int status = 0;
    struct rusage usage {};
    for (;;) {
        char buffer[4096];
        ssize_t n;
        // Draining every round keeps a child that writes more than the pipe holds from blocking
        // before it can exit.
        while ((n = read(errPipe[0], buffer, sizeof buffer)) > 0)
            errors.append(buffer, n);
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            result.finished = true;
            break;
        }
        if (clock.elapsed() > limitSeconds * 1000) {
            kill(pid, SIGKILL);
            // The blocking wait reaps the killed child and fills usage; finished stays false.
            wait4(pid, &status, 0, &usage);
            break;
        }
        usleep(5000);
    }
    result.seconds = clock.elapsed() / 1000.0;
    char buffer[4096];
    ssize_t n;
    // Picks up what the child wrote just before it ended.
    while ((n = read(errPipe[0], buffer, sizeof buffer)) > 0)
        errors.append(buffer, n);
    close(errPipe[0]);
    result.standardError = QString::fromLocal8Bit(errors);
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // wait4 reports the child's own peak, in kilobytes on Linux.
    result.peakKilobytes = usage.ru_maxrss;
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return result;
}

} // namespace dustmire::child
