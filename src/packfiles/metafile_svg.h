// The SVG the metafile libraries write, made safe for Qt SVG: libwmf and libemf2svg copy a
// metafile's text and font names into their output as they are, so a text record can add
// elements of its own, an <image> naming a local file among them. The drawing is read again and
// written anew with only the elements and attributes these libraries draw with; nothing in it
// may refer to anything outside the document.
#pragma once

#include <QByteArray>
#include <QString>

namespace dustmire {

// Elements nested deeper than this make the drawing unreadable; the libraries nest a few.
inline constexpr int maxMetafileSvgDepth = 64;

struct CleanSvg {
    QByteArray svg; // empty when the drawing could not be read
    QString why;    // then, in a few words, why
};

// Reads `svg` tolerantly (stray '&' and '<' in text, bytes that are no UTF-8 and control
// characters are mended first) and writes it again keeping:
// - the elements svg, g, defs, clipPath, path, rect, circle, ellipse, line, polyline, polygon,
//   text, tspan, pattern, linearGradient, radialGradient, stop, and image and use (below);
//   any other element is dropped with all it holds;
// - the geometry and presentation attributes of those elements, and in `style` only the
//   presentation properties; a value naming a resource must name one inside the document
//   (url(#id)); a font family becomes serif, sans-serif or monospace, the families the reader
//   has opened before it is closed off;
// - an <image> only with a data: URL of a PNG, JPEG or BMP (checked by its first bytes), and a
//   <use> only of an image drawn before it.
// Text is written escaped. The root is an <svg> with the SVG and XLink namespaces.
CleanSvg cleanMetafileSvg(const QByteArray& svg);

} // namespace dustmire
