// The game: QApplication, the catalogue from the current folder, the first window, the event loop.
#include "runtime/fatal.h"
#include "runtime/run_time_error.h"
#include "selection/catalogue.h"
#include "shell/fatal_presenter.h"

#include <QApplication>
#include <QListWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    dustmire::installFatalPresenter();

    dustmire::Catalogue catalogue;
    try {
        catalogue = dustmire::readCatalogue();
    } catch (const dustmire::RunTimeError& error) {
        dustmire::reportFatal(error);
        return 1;
    }

    // Until the selection window exists: the opponents' names in a plain list.
    QListWidget list;
    list.setWindowTitle(QStringLiteral("Dustmire - ВОП!"));
    list.addItems(catalogue.names);
    list.show();
    return QApplication::exec();
}
