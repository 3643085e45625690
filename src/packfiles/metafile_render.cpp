// Draws a Windows metafile into pixels: WMF with libwmf, EMF with libemf2svg, both through SVG,
// cleaned (metafile_svg.h) before Qt SVG reads it.
#include "packfiles/metafile_render.h"

#include "packfiles/metafile_header.h"
#include "packfiles/metafile_svg.h"
#include "pixels/picture_budget.h"
#include "runtime/cp1251.h"
#include "runtime/run_time_error.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <memory>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/font.h>
#include <libwmf/svg.h>
}

namespace dustmire {

namespace {

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw RunTimeError(ErrorNumber::InvalidPicture, ErrorPlace{path}, why);
}

void put(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

// libwmf looks its fonts up in files of its own, and its SVG device writes a text record's bytes
// as they are. The player is given instead a font family of the three the reader has open
// (metafile_svg.h), measured by Qt, and text written as escaped UTF-8.
enum class Family { Sans, Serif, Mono };

Family familyOf(const wmfFont* font) {
    const QString name = QString::fromLatin1(font->lfFaceName ? font->lfFaceName : "").toLower();
    if (name.contains(QLatin1String("courier")) || name.contains(QLatin1String("mono")) ||
        (font->lfPitchAndFamily & 0x03) == 1 || (font->lfPitchAndFamily & 0xf0) == 0x30)
        return Family::Mono;
    if (name.contains(QLatin1String("sans")))
        return Family::Sans;
    if (name.contains(QLatin1String("times")) || name.contains(QLatin1String("roman")) ||
        name.contains(QLatin1String("serif")) || (font->lfPitchAndFamily & 0xf0) == 0x10)
        return Family::Serif;
    return Family::Sans;
}

bool isBold(const wmfFont* font) {
    return font->lfWeight > 550;
}

// The PostScript names libwmf's own font map would give, from which its SVG device takes the
// family, the weight and the slant.
const char* postScriptName(const wmfFont* font) {
    static const char* const names[3][4] = {
        {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
        {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"},
        {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"},
    };
    return names[int(familyOf(font))][(isBold(font) ? 1 : 0) + (font->lfItalic ? 2 : 0)];
}

QString decodedText(const char* text, const wmfFont* font) {
    const QByteArray bytes(text ? text : "");
    return font && font->lfCharSet == 204 ? decodeCp1251(bytes) : QString::fromLatin1(bytes);
}

void mapFont(wmfAPI* api, wmfFont* font) {
    auto* face = static_cast<wmfIPAFont*>(wmf_malloc(api, sizeof(wmfIPAFont)));
    if (!face)
        return;
    face->ps_name = const_cast<char*>(postScriptName(font));
    face->ft_face = nullptr;
    font->user_data = face;
}

// The width of the text at a size of 1 point, in points.
float stringWidth(wmfAPI*, wmfFont* font, char* text) {
    static const char* const families[] = {"sans-serif", "serif", "monospace"};
    QFont qfont(QString::fromLatin1(families[int(familyOf(font))]));
    qfont.setBold(isBold(font));
    qfont.setItalic(font->lfItalic != 0);
    qfont.setPixelSize(100);
    return float(QFontMetricsF(qfont).horizontalAdvance(decodedText(text, font)) / 100.0);
}

void (*svgDrawText)(wmfAPI*, wmfDrawText_t*) = nullptr;

void drawEscapedText(wmfAPI* api, wmfDrawText_t* text) {
    const QString decoded = decodedText(text->str, text->dc ? text->dc->font : nullptr);
    QString escaped;
    for (const QChar c : decoded) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else if (c.unicode() < 0x20)
            escaped += QLatin1Char(' ');
        else
            escaped += c;
    }
    QByteArray utf8 = escaped.toUtf8();
    char* const original = text->str;
    text->str = utf8.data();
    svgDrawText(api, text);
    text->str = original;
}

// One libwmf player with its SVG device, destroyed with everything it allocated.
class WmfPlayer {
public:
    explicit WmfPlayer(const QByteArray& bytes) : m_bytes(bytes) {
        wmfAPI_Options options{};
        options.function = wmf_svg_function;
        const unsigned long flags =
            WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&m_api, flags, &options) != wmf_E_None) {
            m_api = nullptr;
            return;
        }
        auto* fonts = static_cast<wmfFontData*>(m_api->font_data);
        auto* device = static_cast<wmfFunctionReference*>(m_api->function_reference);
        if (!fonts || !device || !device->draw_text) {
            wmf_api_destroy(m_api);
            m_api = nullptr;
            return;
        }
        fonts->map = mapFont;
        fonts->stringwidth = stringWidth;
        if (device->draw_text != drawEscapedText) {
            svgDrawText = device->draw_text;
            device->draw_text = drawEscapedText;
        }
        m_open = wmf_mem_open(m_api, reinterpret_cast<unsigned char*>(m_bytes.data()),
                              long(m_bytes.size())) == wmf_E_None;
    }
    ~WmfPlayer() {
        if (m_api)
            wmf_api_destroy(m_api);
    }
    WmfPlayer(const WmfPlayer&) = delete;
    WmfPlayer& operator=(const WmfPlayer&) = delete;

    bool scan(wmfD_Rect& box) { return m_open && wmf_scan(m_api, 0, &box) == wmf_E_None; }

    // Plays the metafile to SVG, `frame` (in the player's device units) filling width x height.
    QByteArray playToSvg(const wmfD_Rect& frame, QSize size) {
        wmfD_Rect box;
        if (!scan(box))
            return {};
        wmf_svg_t* device = WMF_SVG_GetData(m_api);
        device->out = wmf_stream_create(m_api, nullptr);
        device->bbox = frame;
        device->width = unsigned(size.width());
        device->height = unsigned(size.height());
        device->flags |= WMF_SVG_INLINE_IMAGES;
        wmfD_Rect played; // wmf_play writes the drawing's own box here
        const bool ok = wmf_play(m_api, 0, &played) == wmf_E_None;
        char* text = nullptr;
        unsigned long length = 0;
        wmf_stream_destroy(m_api, device->out, &text, &length);
        // The text belongs to the player's memory, freed when the player is destroyed.
        return ok && text ? QByteArray(text, qsizetype(length)) : QByteArray();
    }

private:
    QByteArray m_bytes;
    wmfAPI* m_api = nullptr;
    bool m_open = false;
};

// Where libwmf puts a logical point of the picture: a metafile of the picture's own headers and
// mapping records with one pixel set there, scanned. The box it gives is centred on the point.
bool devicePoint(const QByteArray& bytes, const MetafileFrame& frame, QPoint logical,
                 QPointF& device) {
    QByteArray records = frame.mappingRecords;
    put(records, 7, 4); // SetPixel: colour, y, x
    put(records, 0x041f, 2);
    put(records, 0, 4);
    put(records, quint32(quint16(logical.y())), 2);
    put(records, quint32(quint16(logical.x())), 2);
    put(records, 3, 4); // the end
    put(records, 0, 2);
    QByteArray probe = bytes.left(frame.headerBytes);
    const int standard = frame.headerBytes - 18;
    const QByteArray size = [&] {
        QByteArray out;
        put(out, quint32((18 + records.size()) / 2), 4);
        return out;
    }();
    probe.replace(standard + 6, 4, size);
    probe.replace(standard + 12, 4, QByteArray("\x40\0\0\0", 4)); // largest record, in words
    probe += records;
    WmfPlayer player(probe);
    wmfD_Rect box;
    if (!player.scan(box))
        return false;
    device = QPointF((box.TL.x + box.BR.x) / 2, (box.TL.y + box.BR.y) / 2);
    return true;
}

QByteArray wmfToSvg(const QByteArray& bytes, const MetafileFrame& frame, const QString& path) {
    QPointF topLeft, bottomRight;
    if (!devicePoint(bytes, frame, frame.windowTopLeft, topLeft) ||
        !devicePoint(bytes, frame, frame.windowBottomRight, bottomRight))
        refuse(path, QStringLiteral("the metafile's window cannot be placed"));
    const QRectF window = QRectF(topLeft, bottomRight).normalized();
    if (window.width() <= 0 || window.height() <= 0)
        refuse(path, QStringLiteral("the metafile's window is empty"));
    wmfD_Rect box;
    box.TL = {float(window.left()), float(window.top())};
    box.BR = {float(window.right()), float(window.bottom())};
    // The header's largest record as measured: the library sizes a buffer by it.
    QByteArray measured = bytes;
    QByteArray largest;
    put(largest, quint32(frame.largestRecordWords), 4);
    measured.replace(frame.headerBytes - 18 + 12, 4, largest);
    WmfPlayer player(measured);
    const QByteArray svg = player.playToSvg(box, frame.pixels);
    if (svg.isEmpty())
        refuse(path, QStringLiteral("the metafile cannot be drawn"));
    return svg;
}

// libemf2svg gives the drawing in the device's pixels, shifted by the corner of its bounds;
// the frame becomes the view box of an SVG of the sheet's size.
QByteArray emfToSvg(const QByteArray& bytes, const MetafileFrame& frame, const QString& path) {
    generatorOptions options{};
    char noNamespace[] = "";
    options.nameSpace = noNamespace;
    options.svgDelimiter = false;
    options.emfplus = true;
    char* text = nullptr;
    size_t length = 0;
    QByteArray input = bytes;
    // A description of no characters is read by the library up to a terminating 0; it is
    // dropped instead (its offset was judged to lie inside the header).
    if (input.size() >= 68 && input.mid(60, 4) == QByteArray(4, '\0'))
        input.replace(64, 4, QByteArray(4, '\0'));
    const int ok = emf2svg(input.data(), size_t(input.size()), &text, &length, &options);
    const QByteArray content = ok && text ? QByteArray(text, qsizetype(length)) : QByteArray();
    std::free(text);
    if (content.isEmpty())
        refuse(path, QStringLiteral("the metafile cannot be drawn"));
    const QRectF view = frame.frameOnDevice.translated(-QPointF(frame.boundsTopLeft));
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"%1\" "
                          "height=\"%2\" viewBox=\"%3 %4 %5 %6\" preserveAspectRatio=\"none\">")
               .arg(frame.pixels.width())
               .arg(frame.pixels.height())
               .arg(view.left())
               .arg(view.top())
               .arg(view.width())
               .arg(view.height())
               .toUtf8() +
           content + QByteArrayLiteral("</svg>");
}

} // namespace

QImage renderMetafile(const QByteArray& bytes, const QString& path) {
    const MetafileFrame frame = readMetafileFrame(bytes, path);
    checkPictureBudget(path, frame.pixels, QImage::Format_RGB32);
    const QByteArray svg = frame.kind == MetafileKind::Wmf ? wmfToSvg(bytes, frame, path)
                                                           : emfToSvg(bytes, frame, path);
    const CleanSvg clean = cleanMetafileSvg(svg);
    if (clean.svg.isEmpty())
        refuse(path, clean.why);
    QSvgRenderer renderer(clean.svg);
    if (!renderer.isValid())
        refuse(path, QStringLiteral("the metafile cannot be drawn"));
    QImage image(frame.pixels, QImage::Format_RGB32);
    if (image.isNull())
        refuse(path, QStringLiteral("no memory to draw the metafile"));
    image.fill(0xff000000u);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(frame.pixels)));
    painter.end();
    return image;
}

} // namespace dustmire
