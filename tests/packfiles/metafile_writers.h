// Writes small Windows metafiles byte by byte: filled rectangles on a frame, as WMF (with or
// without the placeable header) and EMF.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <vector>

namespace dustmire::testing {

struct FilledBox {
    QRect rect; // in the metafile's logical units; right and bottom included
    QRgb colour;
};

inline void putLittle(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

inline quint32 colourRef(QRgb colour) {
    return quint32(qRed(colour)) | quint32(qGreen(colour)) << 8 | quint32(qBlue(colour)) << 16;
}

struct WmfLayout {
    QPoint windowOrigin{0, 0};
    QSize window{200, 100}; // logical units
    bool placeable = true;
    int unitsPerInch = 96; // the placeable header's
};

// A WMF whose window is `layout.window` from `layout.windowOrigin`, each box filled with no
// outline. The placeable header, when there is one, frames the window.
inline QByteArray wmfWithBoxes(const WmfLayout& layout, const std::vector<FilledBox>& boxes) {
    QByteArray records;
    auto record = [&](quint16 function, std::vector<int> params) {
        putLittle(records, quint32(3 + params.size()), 4);
        putLittle(records, function, 2);
        for (int p : params)
            putLittle(records, quint32(quint16(qint16(p))), 2);
    };
    record(0x0103, {8}); // SetMapMode: anisotropic
    record(0x020b, {layout.windowOrigin.y(), layout.windowOrigin.x()});
    record(0x020c, {layout.window.height(), layout.window.width()});
    record(0x02fa, {5, 0, 0, 0, 0}); // CreatePenIndirect: no outline
    record(0x012d, {0});
    for (const FilledBox& box : boxes) {
        const quint32 c = colourRef(box.colour);
        record(0x02fc, {0, int(c & 0xffff), int(c >> 16), 0}); // CreateBrushIndirect: solid
        record(0x012d, {1});
        // Rectangle: the right and bottom edges are not filled.
        record(0x041b,
               {box.rect.bottom() + 1, box.rect.right() + 1, box.rect.top(), box.rect.left()});
        record(0x01f0, {1}); // DeleteObject
    }
    record(0x0000, {});
    QByteArray out;
    if (layout.placeable) {
        putLittle(out, 0x9ac6cdd7u, 4);
        putLittle(out, 0, 2);
        const QPoint o = layout.windowOrigin;
        for (int v : {o.x(), o.y(), o.x() + layout.window.width(), o.y() + layout.window.height()})
            putLittle(out, quint32(quint16(qint16(v))), 2);
        putLittle(out, quint32(layout.unitsPerInch), 2);
        putLittle(out, 0, 4);
        quint16 sum = 0;
        for (int i = 0; i < 20; i += 2)
            sum ^= quint16(quint8(out[i]) | quint8(out[i + 1]) << 8);
        putLittle(out, sum, 2);
    }
    putLittle(out, 1, 2);      // in memory
    putLittle(out, 9, 2);      // header words
    putLittle(out, 0x0300, 2); // version
    putLittle(out, quint32((18 + records.size()) / 2), 4);
    putLittle(out, 2, 2); // objects
    putLittle(out, 8, 4); // largest record
    putLittle(out, 0, 2);
    return out + records;
}

struct EmfLayout {
    QSize pixels{192, 96};      // the frame, at 96 dots per inch
    int deviceDotsPerInch = 96; // of the device the picture was made on
    QPoint boundsTopLeft{0, 0}; // the corner of the drawing's bounds, device pixels
};

// An EMF made on a device of `layout.deviceDotsPerInch`, whose frame is `layout.pixels` at 96
// dots per inch; boxes are in device pixels, filled with no outline.
inline QByteArray emfWithBoxes(const EmfLayout& layout, const std::vector<FilledBox>& boxes) {
    QByteArray records;
    int count = 1;
    auto record = [&](quint32 type, std::vector<quint32> params) {
        putLittle(records, type, 4);
        putLittle(records, quint32(8 + 4 * params.size()), 4);
        for (quint32 p : params)
            putLittle(records, p, 4);
        ++count;
    };
    record(37, {0x80000008u}); // SelectObject: the stock pen that draws nothing
    for (const FilledBox& box : boxes) {
        record(39, {1, 0, colourRef(box.colour), 0}); // CreateBrushIndirect: solid
        record(37, {1});
        record(43, {quint32(box.rect.left()), quint32(box.rect.top()),
                    quint32(box.rect.right() + 1), quint32(box.rect.bottom() + 1)});
        record(40, {1}); // DeleteObject
    }
    record(14, {0, 16, 20}); // the end
    QByteArray out;
    putLittle(out, 1, 4);
    putLittle(out, 88, 4);
    const double scale = layout.deviceDotsPerInch / 96.0;
    const QPoint b = layout.boundsTopLeft;
    for (int v : {b.x(), b.y(), b.x() + int(layout.pixels.width() * scale) - 1,
                  b.y() + int(layout.pixels.height() * scale) - 1})
        putLittle(out, quint32(v), 4);
    for (int v : {0, 0, layout.pixels.width() * 2540 / 96, layout.pixels.height() * 2540 / 96})
        putLittle(out, quint32(v), 4);
    putLittle(out, 0x464d4520u, 4); // " EMF"
    putLittle(out, 0x10000, 4);
    putLittle(out, quint32(88 + records.size()), 4);
    putLittle(out, quint32(count), 4);
    putLittle(out, 2, 2);
    putLittle(out, 0, 2);
    putLittle(out, 0, 4);
    putLittle(out, 0, 4);
    putLittle(out, 0, 4);
    // A device of 10 x 10 inches.
    putLittle(out, quint32(10 * layout.deviceDotsPerInch), 4);
    putLittle(out, quint32(10 * layout.deviceDotsPerInch), 4);
    putLittle(out, 254, 4);
    putLittle(out, 254, 4);
    return out + records;
}

// An EMF with one more record, as given, right after its header (the header's byte and record
// counts follow).
inline QByteArray emfWithRecordAfterHeader(QByteArray emf, const QByteArray& record) {
    emf.insert(88, record);
    QByteArray counts;
    putLittle(counts, quint32(emf.size()), 4);
    putLittle(counts, quint32(quint8(emf[52]) + 1), 4);
    emf.replace(48, 8, counts);
    return emf;
}

} // namespace dustmire::testing
