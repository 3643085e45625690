// dustmire-check [FOLDER]: lists every problem of an opponent pack; exit 0 when it is sound.
#include "check/pack_checker.h"
#include "check/show_pack.h"
#include "runtime/file_names.h"
#include "runtime/run_time_error.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    // Picture decoding needs only the offscreen platform; the checker never opens a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    // --show DIR: also a picture and a film of every opponent, written into DIR.
    QByteArray showDir;
    const qsizetype showAt = args.indexOf(QStringLiteral("--show"));
    if (showAt > 0 && showAt + 1 < args.size()) {
        showDir = QByteArray(argv[showAt + 1]);
        args.remove(showAt, 2);
        std::copy(argv + showAt + 2, argv + argc + 1, argv + showAt);
        argc -= 2;
    }
    if (args.size() > 2 || (args.size() == 2 && args[1].startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "usage: dustmire-check [--show DIR] [FOLDER]\n"
                             "Checks the opponent pack in FOLDER (default: the current folder).\n"
                             "--show DIR  writes a picture of each opponent's sheet (PNG) and a\n"
                             "            film of it in the fight (animated WebP) into DIR.\n");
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
    if (!showDir.isEmpty()) {
        QStringList shownLines;
        const bool written = dustmire::showPack(folder, showDir, shownLines);
        for (const QString& line : shownLines)
            std::printf("shown: %s\n", line.toUtf8().constData());
        if (!written)
            return 2;
    }
    if (problems.empty()) {
        std::printf("%s: the pack is sound\n",
                    dustmire::escapeControls(shown).toUtf8().constData());
        return 0;
    }
    std::printf("%zu problem%s found\n", problems.size(), problems.size() == 1 ? "" : "s");
    return 1;
}
