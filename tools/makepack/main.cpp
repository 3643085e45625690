// dustmire-makepack: rebuilds the bundled opponent pack, byte for byte, into a folder.
#include "pack.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Arguments include the program name, so exactly one folder is expected.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: dustmire-makepack FOLDER\n"
                             "Writes the bundled opponent pack (catalogue, opponents, sprite "
                             "sheets, sounds) into FOLDER.\n");
        // Exit codes are 2 for bad usage, 1 when a file cannot be written, and 0 on success.
        return 2;
    }
    QString error;
    if (!dustmire::pack::writePack(args[1], &error)) {
        std::fprintf(stderr, "dustmire-makepack: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
