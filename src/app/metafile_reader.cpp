// dustmire-metafile: the game's metafile reader. Reads a WMF or EMF on standard input and writes
// its pixels on standard output, closed off from files, sockets and programs once it has the
// input (packfiles/metafile_sandbox.h). The game runs it as a child process with a time and
// memory limit (packfiles/metafile_child.h).
#include "packfiles/metafile_render.h"
#include "packfiles/metafile_sandbox.h"

#ifdef DUSTMIRE_SANITIZED
// The reader lives for one picture; what the drawing libraries leave allocated goes with it.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

int main(int argc, char** argv) {
    return dustmire::runMetafileReader(argc, argv, [](const QByteArray& input) {
        return dustmire::renderMetafile(input, QStringLiteral("metafile"));
    });
}
