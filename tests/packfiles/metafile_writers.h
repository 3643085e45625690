// Writes small Windows metafiles byte by byte: filled rectangles on a frame, as WMF (with or
// without the placeable header) and EMF.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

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

// The headers of a WMF of `layout` (the placeable one, framing the window, when it has one),
// then its records.
inline QByteArray wmfFile(const WmfLayout& layout, const QByteArray& records, quint16 objects,
                          quint32 largestRecordWords) {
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
    putLittle(out, objects, 2);
    putLittle(out, largestRecordWords, 4);
    putLittle(out, 0, 2);
    return out + records;
}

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
    return wmfFile(layout, records, 2, 8);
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

// A WMF of `layout` that writes `text` (bytes as the metafile holds them) at (x, y) of its
// window in `colour`, in a font `height` units high named `face` (character set `charset`).
inline QByteArray wmfWithText(const WmfLayout& layout, const QByteArray& text, QPoint at,
                              QRgb colour, int height = 20, const QByteArray& face = "Arial",
                              quint8 charset = 0) {
    QByteArray records;
    auto record = [&](quint16 function, const QByteArray& params) {
        putLittle(records, quint32(3 + params.size() / 2), 4);
        putLittle(records, function, 2);
        records += params;
    };
    auto words = [](std::vector<int> values) {
        QByteArray out;
        for (int v : values)
            putLittle(out, quint32(quint16(qint16(v))), 2);
        return out;
    };
    record(0x0103, words({8})); // SetMapMode: anisotropic
    record(0x020b, words({layout.windowOrigin.y(), layout.windowOrigin.x()}));
    record(0x020c, words({layout.window.height(), layout.window.width()}));
    const quint32 c = colourRef(colour);
    record(0x0209, words({int(c & 0xffff), int(c >> 16)})); // SetTextColor
    record(0x0102, words({1}));                             // SetBkMode: transparent
    QByteArray font = words({-height, 0, 0, 0, 400});
    font += char(0), font += char(0), font += char(0), font += char(charset);
    font += QByteArray(4, '\0');
    QByteArray name = face.left(31);
    name += QByteArray(32 - name.size(), '\0');
    record(0x02fb, font + name); // CreateFontIndirect
    record(0x012d, words({0}));  // SelectObject
    QByteArray string = text;
    if (string.size() % 2)
        string += ' ';
    record(0x0521, words({int(text.size())}) + string + words({at.y(), at.x()})); // TextOut
    record(0x0000, {});
    return wmfFile(layout, records, 1, quint32(records.size() / 2)); // measured anyway
}

// The EMF with its header followed by a description of `text` (UTF-16), counted in the header.
inline QByteArray emfWithDescription(QByteArray emf, const QString& text) {
    QByteArray description;
    for (QChar c : text)
        putLittle(description, c.unicode(), 2);
    putLittle(description, 0, 2);
    while (description.size() % 4)
        description += '\0';
    // The header's two extensions (no pixel format, no OpenGL, the size in micrometres), then
    // the description.
    QByteArray extensions(20, '\0');
    emf.insert(88, extensions + description);
    QByteArray fields;
    putLittle(fields, quint32(108 + description.size()), 4);
    emf.replace(4, 4, fields);
    fields.clear();
    putLittle(fields, quint32(emf.size()), 4);
    emf.replace(48, 4, fields);
    fields.clear();
    putLittle(fields, quint32(text.size() + 1), 4); // characters, the terminating 0 included
    putLittle(fields, 108, 4);
    emf.replace(60, 8, fields);
    return emf;
}

// An EMF record of `type` with 32-bit parameters.
inline QByteArray emfRecord(quint32 type, const std::vector<quint32>& params,
                            const QByteArray& tail = {}) {
    QByteArray out;
    putLittle(out, type, 4);
    putLittle(out, quint32(8 + 4 * params.size() + tail.size()), 4);
    for (quint32 p : params)
        putLittle(out, p, 4);
    return out + tail;
}

// The EMF with `records` added right after its header, in order.
inline QByteArray emfWithRecords(QByteArray emf, const QByteArray& records, int count) {
    emf.insert(88, records);
    QByteArray counts;
    putLittle(counts, quint32(emf.size()), 4);
    putLittle(counts,
              quint32(quint8(emf[52]) | quint8(emf[53]) << 8 | quint8(emf[54]) << 16) +
                  quint32(count),
              4);
    emf.replace(48, 8, counts);
    return emf;
}

// A comment record carrying `bytes` bytes of nothing the drawing uses.
inline QByteArray emfComment(int bytes) {
    const int padded = (bytes + 3) / 4 * 4;
    QByteArray data(padded, '\0');
    data.replace(0, 4, "dmst"); // no EMF+ or public comment identifier
    QByteArray size;
    putLittle(size, quint32(padded), 4);
    return emfRecord(70, {}, size + data);
}

// An EMF of `layout` that writes `text` at (x, y) in device pixels, in `colour`, in a font
// `height` pixels high named `face`.
inline QByteArray emfWithText(const EmfLayout& layout, const QString& text, QPoint at, QRgb colour,
                              int height = 20, const QString& face = QStringLiteral("Arial")) {
    QByteArray records;
    QByteArray logFont;
    for (quint32 v : {quint32(-height), 0u, 0u, 0u, 400u, 0u, 0u})
        putLittle(logFont, v, 4);
    for (int i = 0; i < 32; ++i)
        putLittle(logFont, i < face.size() && i < 31 ? face[i].unicode() : 0, 2);
    records += emfRecord(82, {1}, logFont);        // ExtCreateFontIndirectW
    records += emfRecord(37, {1});                 // SelectObject
    records += emfRecord(24, {colourRef(colour)}); // SetTextColor
    records += emfRecord(18, {1});                 // SetBkMode: transparent
    QByteArray string;
    for (QChar c : text)
        putLittle(string, c.unicode(), 2);
    while (string.size() % 4)
        string += '\0';
    const quint32 width = quint32(layout.pixels.width()), rows = quint32(layout.pixels.height());
    records += emfRecord(84,
                         {0, 0, width, rows, 1, 0x3f800000u, 0x3f800000u, quint32(at.x()),
                          quint32(at.y()), quint32(text.size()), 76, 0, 0, 0, width, rows, 0},
                         string); // ExtTextOutW, the string at byte 76, no spacing
    return emfWithRecords(emfWithBoxes(layout, {}), records, 5);
}

// A WMF of `layout` whose one record stretches a `width` x `height` bitmap of 24 bits, every
// pixel `colour`, over its window (StretchDIB); `rowsGiven` of its rows are in the record.
inline QByteArray wmfWithBitmap(const WmfLayout& layout, int width, int height, QRgb colour,
                                int rowsGiven) {
    QByteArray records;
    auto words = [](std::vector<int> values) {
        QByteArray out;
        for (int v : values)
            putLittle(out, quint32(quint16(qint16(v))), 2);
        return out;
    };
    auto record = [&](quint16 function, const QByteArray& params) {
        putLittle(records, quint32(3 + params.size() / 2), 4);
        putLittle(records, function, 2);
        records += params;
    };
    record(0x0103, words({8})); // SetMapMode: anisotropic
    record(0x020b, words({layout.windowOrigin.y(), layout.windowOrigin.x()}));
    record(0x020c, words({layout.window.height(), layout.window.width()}));
    QByteArray dib;
    for (quint32 v : {40u, quint32(width), quint32(height)})
        putLittle(dib, v, 4);
    putLittle(dib, 1, 2);  // planes
    putLittle(dib, 24, 2); // bits a pixel
    dib += QByteArray(24, '\0');
    const int stride = (width * 3 + 3) / 4 * 4;
    QByteArray row(stride, '\0');
    for (int x = 0; x < width; ++x) {
        row[3 * x] = char(qBlue(colour));
        row[3 * x + 1] = char(qGreen(colour));
        row[3 * x + 2] = char(qRed(colour));
    }
    dib += row.repeated(rowsGiven);
    QByteArray params;
    putLittle(params, 0x00cc0020u, 4); // SRCCOPY
    params += words({0, height, width, 0, 0, layout.window.height(), layout.window.width(),
                     layout.windowOrigin.y(), layout.windowOrigin.x()});
    record(0x0f43, params + dib); // StretchDIB: colour usage, source, destination, bitmap
    record(0x0000, {});
    return wmfFile(layout, records, 0, quint32(records.size() / 2));
}

} // namespace dustmire::testing
