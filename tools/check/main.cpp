// dustmire-check [FOLDER]: lists every problem of an opponent pack; exit 0 when it is sound.
#include "check/pack_checker.h"
#include "runtime/file_names.h"
#include "runtime/run_time_error.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // A core application: reading pictures into images needs no window system, and a platform
    // plugin (even the offscreen one) would speak up about the session it runs in.
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("dustmire-check %s\n", DUSTMIRE_VERSION);
        return 0;
    }
    const QStringList args = app.arguments();
    if (args.size() > 2 || (args.size() == 2 && args[1].startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "usage: dustmire-check [FOLDER]\n"
                             "Checks the opponent pack in FOLDER (default: the current folder).\n");
        return 2;
    }
    // The folder by the bytes the system gave (Qt took its own options out of argv): its name
    // may be no UTF-8. It is shown readably.
    const QByteArray folder = args.size() == 2 ? QByteArray(argv[1]) : QByteArrayLiteral(".");
    const QString shown =
        args.size() == 2 ? dustmire::readableName(folder) : dustmire::readableCurrentFolder();
    const auto problems = dustmire::checkPack(folder);
    for (const auto& problem : problems)
        std::printf("%s\n", dustmire::formatProblem(problem).toUtf8().constData());
    if (problems.empty()) {
        std::printf("%s: the pack is sound\n",
                    dustmire::escapeControls(shown).toUtf8().constData());
        return 0;
    }
    std::printf("%zu problem%s found\n", problems.size(), problems.size() == 1 ? "" : "s");
    return 1;
}
