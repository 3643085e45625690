// The game: QApplication, the data folder, the first window and the event loop.
#include "assets/built_in.h"
#include "packfiles/data_folder.h"
#include "packfiles/pack_folder.h"
#include "packfiles/pictures.h"
#include "platform/sound.h"
#include "platform/x11_pictures.h"
#include "runtime/game_rules.h"
#include "runtime/random.h"
#include "windows/event_guard.h"
#include "windows/fatal_presenter.h"
#include "windows/forms.h"
#include "windows/selection_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void describeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Dustmire - ВОП!, a shooting gallery. Plays the opponent pack in PACK, else the one in "
        "the current folder, else the bundled pack."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("PACK"),
        QStringLiteral("A pack folder, or its catalogue file %1 (in any letter case).")
            .arg(QLatin1String(dustmire::catalogueFileName)),
        QStringLiteral("[PACK]"));
}

// --help and --version answer without a display (on a server, in a package build): a plain
// core application is enough to print them. Returns only when neither was asked for.
void answerHelpOrVersion(int argc, char** argv) {
    QCommandLineParser parser;
    describeCommandLine(parser);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(arguments))
        return; // the full parse below says what is wrong
    for (const char* option : {"help", "help-all", "version"}) {
        if (parser.isSet(QString::fromLatin1(option))) {
            QCoreApplication core(argc, argv);
            parser.process(core); // prints the answer and exits
        }
    }
}

// The bytes the system gave for a command-line argument. Qt's arguments are text, and a name
// that is no UTF-8 (a pack folder named in code page 1251) does not survive the way there and
// back; the argument whose text is `argument` is taken from the system's own, the last first.
QByteArray systemBytes(const std::vector<QByteArray>& given, const QString& argument) {
    for (auto it = given.rbegin(); it != given.rend(); ++it)
        if (QString::fromLocal8Bit(*it) == argument)
            return *it;
    return QFile::encodeName(argument);
}

} // namespace

int main(int argc, char** argv) {
    // Qt's guard against huge pictures, behind the game's own picture budget. Set once, before
    // any thread starts: the pictures are read on worker threads, which only read it.
    dustmire::limitPictureMemory();
    QCoreApplication::setApplicationName(QStringLiteral("dustmire"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DUSTMIRE_VERSION));
    answerHelpOrVersion(argc, argv);
    const std::vector<QByteArray> given(argv + 1, argv + argc);

    // The screen's own scale, 1.25 and 1.5 included: the built-in pictures are painted for it and
    // a pack's sprites shown as pixel art, so a fractional scale stays sharp and hard-edged.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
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
    dustmire::sendPicturesOverTheConnection();
    QApplication app(qtArgc, argv);
    QApplication::setWindowIcon(
        QIcon(QPixmap::fromImage(dustmire::assets::builtIn(dustmire::assets::BuiltIn::GameIcon))));

    QCommandLineParser parser;
    describeCommandLine(parser);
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

    // Who the game is to the desktop: its desktop entry's id, as the Wayland app id and as the
    // class of X11's WM_CLASS (Qt takes it from the application name, so that is set only now,
    // after the command line spoke as "dustmire"), so that docks and task switchers show the
    // entry's icon and name, and a launcher's start-up notification completes.
    QGuiApplication::setDesktopFileName(QStringLiteral(DUSTMIRE_APP_ID));
    QCoreApplication::setApplicationName(QStringLiteral(DUSTMIRE_APP_ID));

    dustmire::installFatalPresenter();
    // The game reads its files from the current folder: the pack's, when one is named; away
    // from any catalogue it plays the bundled opponent pack.
    if (packs.isEmpty())
        dustmire::enterBundledPackWhenNoCatalogue(QCoreApplication::applicationDirPath());
    else
        dustmire::guarded([&] { dustmire::enterPack(systemBytes(given, packs.front())); });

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
