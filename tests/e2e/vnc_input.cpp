// vnc-input SOCKET: a pointer and a keyboard for a Wayland session, through a VNC server that
// turns what it is sent into the compositor's virtual pointer and keyboard (wayvnc). Reads one
// command a line on standard input and answers "ok" (or "error: ...") on standard output once
// the command has been sent, so that a script can wait for each step:
//   move X Y      the pointer to X, Y (output pixels), with the button as it is
//   press         the left button down where the pointer is
//   release       the left button up
//   key NAME      a key pressed and released: Up, Down, Left, Right, space, Return, Escape,
//                 Tab, a letter or digit, or a keysym number (0xff52)
#include <rfb/rfbclient.h>

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// The X keysym of a key's name, 0 when unknown.
uint32_t keysymOf(const std::string& name) {
    static const struct {
        const char* name;
        uint32_t keysym;
    } named[] = {{"Up", 0xff52},  {"Down", 0xff54},   {"Left", 0xff51},   {"Right", 0xff53},
                 {"space", 0x20}, {"Return", 0xff0d}, {"Escape", 0xff1b}, {"Tab", 0xff09}};
    for (const auto& key : named)
        if (name == key.name)
            return key.keysym;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<unsigned char>(name[0]);
    if (name.rfind("0x", 0) == 0)
        return static_cast<uint32_t>(std::strtoul(name.c_str(), nullptr, 16));
    return 0;
}

// libvncclient's chatter about the connection; its errors still go to the error stream.
void quiet(const char*, ...) {}

struct Pointer {
    int x = 0, y = 0, buttons = 0;
};

// Runs one command; returns an empty string or what went wrong.
std::string run(rfbClient* client, Pointer& pointer, const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "move") {
        if (!(words >> pointer.x >> pointer.y))
            return "move needs X and Y";
    } else if (command == "press") {
        pointer.buttons = rfbButton1Mask;
    } else if (command == "release") {
        pointer.buttons = 0;
    } else if (command == "key") {
        std::string name;
        words >> name;
        const uint32_t keysym = keysymOf(name);
        if (keysym == 0)
            return "unknown key '" + name + "'";
        if (!SendKeyEvent(client, keysym, TRUE) || !SendKeyEvent(client, keysym, FALSE))
            return "the server took no key";
        return {};
    } else {
        return "unknown command '" + command + "'";
    }
    if (!SendPointerEvent(client, pointer.x, pointer.y, pointer.buttons))
        return "the server took no pointer event";
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vnc-input SOCKET < commands\n");
        return 2;
    }
    rfbClientLog = quiet; // only errors are worth a line
    rfbClient* client = rfbGetClient(8, 3, 4);
    // A path that names a socket is connected to as one.
    client->serverHost = strdup(argv[1]);
    client->serverPort = 0;
    if (!rfbInitClient(client, nullptr, nullptr)) { // frees the client on failure
        std::fprintf(stderr, "vnc-input: cannot connect to %s\n", argv[1]);
        return 1;
    }
    Pointer pointer;
    std::string pending;
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {client->sock, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            break;
        // The server's frames are read and dropped, so that it never waits on us.
        if ((fds[1].revents & (POLLIN | POLLHUP)) && !HandleRFBServerMessage(client)) {
            std::fprintf(stderr, "vnc-input: the server went away\n");
            break;
        }
        if (!(fds[0].revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[4096];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            const std::string error = run(client, pointer, line);
            std::printf("%s\n", error.empty() ? "ok" : ("error: " + error).c_str());
            std::fflush(stdout);
        }
    }
    rfbClientCleanup(client);
    return 0;
}
