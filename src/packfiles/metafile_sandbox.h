// The metafile reader's process, closed off before it reads a byte of the metafile: it keeps
// no descriptor it inherited, works in `/` with an environment of its own, opens what it
// needs to draw (Qt's platform, the fonts) and then takes the input from its standard input
// and gives up, for good, the calls that open files, make sockets or run programs.
#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

namespace dustmire {

// Closes every descriptor but standard input, output and error. Safe to call at any time.
void closeInheritedDescriptors();

// Makes the process unable to open a file, create or connect a socket, run a program, signal,
// trace or limit another process, or enter a namespace: the calls fail with EPERM from now on,
// in every thread.
// Returns false when the kernel refuses the filter.
bool closeOffProcess();

// The reader's whole life: the descriptors closed, `/` and its own environment, Qt's platform
// (offscreen) and fonts opened, the input read whole from standard input (at most
// maxMetafileBytes), then the process closed off and `draw` given the input. Its picture goes
// to standard output: width and height (32 bits each, little-endian), then the rows of RGB32
// pixels; a failure writes its reason, one line, on standard error and exits with 2.
int runMetafileReader(int argc, char** argv,
                      const std::function<QImage(const QByteArray& input)>& draw);

} // namespace dustmire
