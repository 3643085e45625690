// The kinds of picture the game reads, told by a file's first bytes, and what the headers of the
// kinds Qt decodes say about the memory decoding them takes.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace dustmire {

// The fixed list of picture kinds the game reads; anything else is refused.
enum class PictureKind { None, Bitmap, Png, Jpeg, Gif, Icon, Metafile };

// The kind of a file starting with these bytes (the first 64, where the file has them).
PictureKind pictureKind(const QByteArray& head);

// For a file of no kind the game reads: what it looks like, when that is a picture kind a
// modder may have tried ("an SVG picture"), else empty.
QString foreignPictureKind(const QByteArray& head);

// What a header scan found: the picture's size and the working memory its decoder takes beside
// the picture's pixels, or why the file is refused (empty when it is not).
struct HeaderScan {
    QSize size;
    qint64 working = 0;
    QString refusal;
};

// A JPEG, walked marker by marker through the whole file: the frame's size, the coefficients a
// progressive picture keeps while it decodes, and a refusal when the text, profile and other
// application data it carries (which the decoder keeps in memory) pass a small cap.
HeaderScan scanJpeg(const QByteArray& bytes);

// A GIF up to its first picture: the screen that picture is drawn on, grown to hold it, and the
// copy kept for a picture that restores what lay under it.
HeaderScan scanGif(const QByteArray& bytes);

// An icon or cursor file's first picture (the one the game reads): where its bytes lie, whether
// they are a PNG, and the size its bitmap header declares.
struct IconEntry {
    qint64 offset = 0;
    qint64 length = 0;
    bool png = false;
    HeaderScan scan;
};
IconEntry scanIcon(const QByteArray& bytes);

} // namespace dustmire
