// The game: QApplication, the data folder, the first window and the event loop.
#include "assets/assets.h"
#include "presentation/sound.h"
#include "runtime/data_folder.h"
#include "runtime/random.h"
#include "selection/selection_window.h"
#include "shell/event_guard.h"
#include "shell/fatal_presenter.h"
#include "shell/forms.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char** argv) {
    // Whole-number scale factors keep the pixel-exact windows sharp on high-dpi screens.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dustmire"));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(dustmire::assets::gameIcon())));
    dustmire::installFatalPresenter();

    // The game reads its files from the current folder; away from any catalogue it plays the
    // bundled opponent pack.
    dustmire::enterBundledPackWhenNoCatalogue(QCoreApplication::applicationDirPath());

    dustmire::WavPlayer sound;
    dustmire::SeededRandom random;
    dustmire::Forms forms(sound, random);
    // The selection window is the start-up window; its load handler reads the catalogue.
    dustmire::guarded([&] { forms.frmSetMonstr().show(); });
    return QApplication::exec();
}
