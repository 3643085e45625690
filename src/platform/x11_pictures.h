// How the windows' pictures reach an X server: the game and the benchmarks' floor window both
// ask for it before Qt connects, so that the floor pays what the game pays. Header only: the
// floor window links nothing of the game's.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace dustmire {

// On X11 the window's pictures go to the server over the connection, not through shared memory.
// With shared memory Qt must wait for the server to finish reading the last picture before it
// paints over the same place again: a round trip on every tick of a running fight, about a fifth
// of its processor time at scale 1, while the few kilobytes a tick changes cost less to send. Qt
// reads the setting when it connects, so this comes before QApplication. It stays set: taking it
// away again could race with a thread Qt has started meanwhile reading the environment, and the
// only program the game starts, the metafile reader, draws off screen. A player's own setting is
// left as it is.
inline void sendPicturesOverTheConnection() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

} // namespace dustmire
