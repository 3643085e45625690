// dustmire-check [--json] [FOLDER]: lists every problem of an opponent pack; exit 0 when it is
// sound.
#include "check/json_report.h"
#include "check/pack_checker.h"
#include "check/show_pack.h"
#include "packfiles/pictures.h"
#include "runtime/file_names.h"
#include "runtime/run_time_error.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

QtMessageHandler g_qtMessages = nullptr;

// Qt 6.4 starts a GUI application by looking for a Flatpak sandbox's file in the session's
// runtime folder, and warns when there is no session: noise to a checker run in a plain
// terminal, a script or a package build. Every other message goes on as before.
void withoutSessionWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        g_qtMessages(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("dustmire-check %s\n", DUSTMIRE_VERSION);
        return 0;
    }
    // The checker never opens a window; Qt's picture decoders run in a GUI application, for
    // which the offscreen platform is enough.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_qtMessages = qInstallMessageHandler(withoutSessionWarning);
    QGuiApplication app(argc, argv);
    dustmire::limitPictureMemory();
    qInstallMessageHandler(g_qtMessages);
    QStringList args = app.arguments();
    // --json prints the report as one JSON document instead of lines.
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    // --show DIR: also a picture and a film of every opponent, written into DIR.
    QByteArray showDir;
    const qsizetype showAt = args.indexOf(QStringLiteral("--show"));
    if (showAt > 0 && showAt + 1 < args.size()) {
        const qsizetype argAt = std::find(argv, argv + argc, QByteArray("--show")) - argv;
        showDir = QByteArray(argv[argAt + 1]);
        args.remove(showAt, 2);
        std::copy(argv + argAt + 2, argv + argc + 1, argv + argAt);
        argc -= 2;
    }
    if (args.size() > 2 || (args.size() == 2 && args[1].startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "usage: dustmire-check [--json] [--show DIR] [FOLDER]\n"
                             "Checks the opponent pack in FOLDER (default: the current folder).\n"
                             "--json      prints the pack and its findings as one JSON document.\n"
                             "--show DIR  writes a picture of each opponent's sheet (PNG) and a\n"
                             "            film of it in the fight (animated WebP) into DIR.\n");
        return 2;
    }
    // The folder by the bytes the system gave (Qt took its own options out of argv): its name
    // may be no UTF-8. It is shown readably.
    QByteArray folder = QByteArrayLiteral(".");
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) != "--json")
            folder = QByteArray(argv[i]);
    const QString shown =
        args.size() == 2 ? dustmire::readableName(folder) : dustmire::readableCurrentFolder();
    const dustmire::PackReport report = dustmire::checkPack(folder);
    if (json) {
        const QByteArray document = dustmire::packReportJson(report);
        std::fwrite(document.constData(), 1, static_cast<size_t>(document.size()), stdout);
    } else {
        for (const auto& finding : report.findings)
            std::printf("%s\n", dustmire::formatFinding(finding).toUtf8().constData());
    }
    if (!showDir.isEmpty()) {
        QStringList shownLines;
        const bool written = dustmire::showPack(folder, showDir, shownLines);
        // With --json, stdout holds the document alone: what was shown goes to stderr.
        for (const QString& line : shownLines)
            std::fprintf(json ? stderr : stdout, "shown: %s\n", line.toUtf8().constData());
        if (!written)
            return 2;
    }
    if (json)
        return report.sound() ? 0 : 1;
    if (report.sound()) {
        std::printf("%s: the pack is sound\n",
                    dustmire::escapeControls(shown).toUtf8().constData());
        return 0;
    }
    const size_t count = report.findings.size();
    std::printf("%zu problem%s found\n", count, count == 1 ? "" : "s");
    return 1;
}
