// The game: QApplication, the data folder, the first window and the event loop.
#include "assets/built_in.h"
#include "platform/sound.h"
#include "runtime/data_folder.h"
#include "runtime/random.h"
#include "windows/event_guard.h"
#include "windows/fatal_presenter.h"
#include "windows/forms.h"
#include "windows/selection_window.h"

#include <QApplication>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QTimer>

int main(int argc, char** argv) {
    // Whole-number scale factors keep the pixel-exact windows sharp on high-dpi screens.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dustmire"));
    QApplication::setWindowIcon(
        QIcon(QPixmap::fromImage(dustmire::assets::builtIn(dustmire::assets::BuiltIn::GameIcon))));
    dustmire::installFatalPresenter();

    // The game reads its files from the current folder; away from any catalogue it plays the
    // bundled opponent pack.
    dustmire::enterBundledPackWhenNoCatalogue(QCoreApplication::applicationDirPath());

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
