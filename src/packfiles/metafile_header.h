// The frame of a Windows metafile (WMF, with or without the placeable header, or EMF), read
// from its header without drawing anything, and the checks that a file is whole.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

namespace dustmire {

enum class MetafileKind { None, Wmf, Emf };

// The kind a file starting with these bytes (the first 64, where the file has them) is.
MetafileKind metafileKind(const QByteArray& head);

// The largest metafile the game reads; a sprite sheet needs a small part of it.
constexpr qint64 maxMetafileBytes = 16 * 1024 * 1024;

struct MetafileFrame {
    MetafileKind kind = MetafileKind::None;
    // The frame's size in pixels at 96 dots per inch: what the sheet will measure.
    QSize pixels;

    // WMF: the corners of the window the picture is drawn in, in its own logical units, and the
    // records that set the mapping before the first drawing record, each whole.
    QPoint windowTopLeft;
    QPoint windowBottomRight;
    QByteArray mappingRecords;
    int headerBytes = 0; // the placeable header, when there is one, and the standard header
    qint64 largestRecordWords = 3; // measured, whatever the header claims

    // EMF: the frame in the pixels of the device the picture was made on, and the corner of its
    // bounds (drawings are placed relative to it).
    QRectF frameOnDevice;
    QPoint boundsTopLeft;
};

// Reads the frame and checks that the file holds all the bytes its header declares. Errors: 481
// naming `path`: no metafile, cut short, or giving no size (a WMF without the placeable header
// must set its window's extent before it draws).
MetafileFrame readMetafileFrame(const QByteArray& bytes, const QString& path);

} // namespace dustmire
