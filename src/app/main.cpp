// The game: QApplication, the data folder, the first window and the event loop.
#include "assets/built_in.h"
#include "platform/sound.h"
#include "runtime/data_folder.h"
#include "runtime/pack_folder.h"
#include "runtime/random.h"
#include "windows/event_guard.h"
#include "windows/fatal_presenter.h"
#include "windows/forms.h"
#include "windows/selection_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Whole-number scale factors keep the pixel-exact windows sharp on high-dpi screens.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // Qt takes its own options (-platform, -style, -reverse, ...) out of the command line, even
    // past "--". Only what stands before "--" is given to it, so that a pack whose name looks
    // like one of them is still only a name.
    int dashes = argc;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            dashes = i;
            break;
        }
    }
    int qtArgc = dashes; // Qt lowers it by what it takes
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("dustmire"));
    QApplication::setApplicationVersion(QStringLiteral(DUSTMIRE_VERSION));
    QApplication::setWindowIcon(
        QIcon(QPixmap::fromImage(dustmire::assets::builtIn(dustmire::assets::BuiltIn::GameIcon))));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Dustmire - ВОП!, a shooting gallery. Plays the opponent pack in PACK, else the one in "
        "the current folder, else the bundled pack."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("PACK"),
        QStringLiteral("A pack folder, or its catalogue file Vop_main.ini (in any letter case)."),
        QStringLiteral("[PACK]"));
    // Exits on --help, --version and an unknown option; "--" ends the options, so that
    // "dustmire -- -odd-name" opens a pack whose name starts with a dash.
    QStringList arguments = QCoreApplication::arguments();
    for (int i = dashes; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    parser.process(arguments);
    const QStringList packs = parser.positionalArguments();
    if (packs.size() > 1) {
        std::fprintf(stderr, "dustmire: one PACK at most (see dustmire --help)\n");
        return 1;
    }

    dustmire::installFatalPresenter();
    // The game reads its files from the current folder: the pack's, when one is named; away
    // from any catalogue it plays the bundled opponent pack.
    if (packs.isEmpty())
        dustmire::enterBundledPackWhenNoCatalogue(QCoreApplication::applicationDirPath());
    else
        dustmire::guarded([&] { dustmire::enterPack(packs.front()); });

    dustmire::WavPlayer sound;
    dustmire::SeededRandom random;
    dustmire::Forms forms(sound, random);
    // The selection window is the start-up window; its load handler reads the catalogue.
    dustmire::guarded([&] { forms.frmSetMonstr().show(); });
    // For scripted runs (the reliability suite on a headless platform, where nobody can click):
    // DUSTMIRE_CHOOSE_ROW=N picks row N of the list as soon as the event loop runs, exactly as
    // a player's click on it would.
    bool chooseGiven = false;
    const int chooseRow = qEnvironmentVariableIntValue("DUSTMIRE_CHOOSE_ROW", &chooseGiven);
    if (chooseGiven && forms.isSelectionLoaded()) {
        QTimer::singleShot(0, &app, [&forms, chooseRow] {
            if (forms.isSelectionLoaded())
                forms.frmSetMonstr().lstMonstr()->setCurrentRow(chooseRow);
        });
    }
    return QApplication::exec();
}
