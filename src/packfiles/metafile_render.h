// Draws a Windows metafile into pixels with Debian's libraries: libwmf turns a WMF, libemf2svg
// an EMF, into SVG, which Qt SVG draws. Runs in the metafile reader (a child process of the
// game, app/metafile_reader.cpp) and in the fuzz targets, never in the game itself.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace dustmire {

// Draws the metafile at its frame's size (pixels/metafile_header.h) onto black, as RGB32.
// Needs a QGuiApplication for the fonts of text records. Errors: 481 naming `path`.
QImage renderMetafile(const QByteArray& bytes, const QString& path);

} // namespace dustmire
