// The metafile libraries' SVG, read and written again with only what they draw with.
#include "packfiles/metafile_svg.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace dustmire {

namespace {

// Elements whose start tag may be written; any other element is skipped by Cleaner::run together
// with everything inside it, and image and use must still pass the checks in
// Cleaner::startElement.
const QSet<QString>& keptElements() {
    // Built once on first call and returned by reference, so each lookup during a scan reuses the
    // same set.
    static const QSet<QString> names = {
        QStringLiteral("svg"),
        QStringLiteral("g"),
        QStringLiteral("defs"),
        QStringLiteral("clipPath"),
        QStringLiteral("path"),
        QStringLiteral("rect"),
        QStringLiteral("circle"),
        QStringLiteral("ellipse"),
        QStringLiteral("line"),
        QStringLiteral("polyline"),
        QStringLiteral("polygon"),
        QStringLiteral("text"),
        QStringLiteral("tspan"),
        QStringLiteral("pattern"),
        QStringLiteral("linearGradient"),
        QStringLiteral("stop"),
        QStringLiteral("radialGradient"),
        QStringLiteral("image"),
        QStringLiteral("use"),
    };
    return names;
}

// Presentation: allowed as attributes and as properties in `style`.
const QSet<QString>& presentation() {
    static const QSet<QString> names = {
        QStringLiteral("fill"),
        QStringLiteral("fill-opacity"),
        QStringLiteral("fill-rule"),
        QStringLiteral("stroke"),
        QStringLiteral("stroke-width"),
        QStringLiteral("stroke-opacity"),
        QStringLiteral("stroke-dasharray"),
        QStringLiteral("stroke-dashoffset"),
        QStringLiteral("stroke-linecap"),
        QStringLiteral("stroke-linejoin"),
        QStringLiteral("stroke-miterlimit"),
        QStringLiteral("opacity"),
        QStringLiteral("clip-path"),
        QStringLiteral("clip-rule"),
        QStringLiteral("font-family"),
        QStringLiteral("font-size"),
        QStringLiteral("font-style"),
        QStringLiteral("font-weight"),
        QStringLiteral("text-anchor"),
        QStringLiteral("text-decoration"),
        QStringLiteral("writing-mode"),
        QStringLiteral("white-space"),
        QStringLiteral("visibility"),
        QStringLiteral("display"),
        QStringLiteral("stop-color"),
        QStringLiteral("stop-opacity"),
        QStringLiteral("color"),
    };
    return names;
}

// Geometry and structure: allowed as attributes only.
const QSet<QString>& geometry() {
    static const QSet<QString> names = {
        QStringLiteral("id"),
        QStringLiteral("x"),
        QStringLiteral("y"),
        QStringLiteral("x1"),
        QStringLiteral("y1"),
        QStringLiteral("x2"),
        QStringLiteral("y2"),
        QStringLiteral("cx"),
        QStringLiteral("cy"),
        QStringLiteral("r"),
        QStringLiteral("rx"),
        QStringLiteral("ry"),
        QStringLiteral("width"),
        QStringLiteral("height"),
        QStringLiteral("d"),
        QStringLiteral("points"),
        QStringLiteral("transform"),
        QStringLiteral("viewBox"),
        QStringLiteral("preserveAspectRatio"),
        QStringLiteral("version"),
        QStringLiteral("clipPathUnits"),
        QStringLiteral("patternUnits"),
        QStringLiteral("patternTransform"),
        QStringLiteral("gradientUnits"),
        QStringLiteral("gradientTransform"),
        QStringLiteral("offset"),
        QStringLiteral("xml:space"),
    };
    return names;
}

// The first character of an XML name, used both to shape entity names and to decide whether a '<'
// opens markup.
bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':');
}

// The length of the reference at `at` (a '&'), or 0 when it is no well-formed reference.
qsizetype referenceLength(const QString& text, qsizetype at) {
    // Walks past "&", then either "#", an optional "x" and digits, or a name; e.g. "&#x41;" reads
    // hex digits from offset 3, finds ';' at 5 and returns 6, while "&#;" and "& b" return 0.
    qsizetype i = at + 1;
    if (i < text.size() && text[i] == QLatin1Char('#')) {
        ++i;
        const bool hex = i < text.size() && text[i] == QLatin1Char('x');
        if (hex)
            ++i;
        const qsizetype digits = i;
        // The check below 128 keeps digits of other scripts, which QChar::isDigit accepts, from
        // counting.
        while (i < text.size() && (hex ? isxdigit(text[i].unicode()) != 0 : text[i].isDigit()) &&
               text[i].unicode() < 128)
            ++i;
        // A numeric reference needs at least one digit and a closing ';'.
        return i > digits && i < text.size() && text[i] == QLatin1Char(';') ? i + 1 - at : 0;
    }
    if (i >= text.size() || !isNameStart(text[i]))
        return 0;
    while (i < text.size() && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('_') ||
                               text[i] == QLatin1Char('-') || text[i] == QLatin1Char('.')))
        ++i;
    // Only the shape of a named reference is checked here; whether the name is known is left to
    // the XML reader.
    return i < text.size() && text[i] == QLatin1Char(';') ? i + 1 - at : 0;
}

// What the libraries write raw, mended so that it reads as XML: bytes that are no UTF-8 become
// U+FFFD, control characters spaces, and a '&' or '<' that starts no reference or tag is
// escaped.
QString mended(const QByteArray& svg) {
    // QString::fromUtf8 turns bytes that are no UTF-8 into U+FFFD, so the loop below only sees
    // characters.
    const QString text = QString::fromUtf8(svg);
    QString out;
    // Room for some escapes, each of which adds characters.
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside CDATA, '&' and '<' are literal, so they must not be escaped; only control
        // characters are still replaced. Without "]]>" the rest of the text is copied as the
        // section.
        if (QStringView(text).mid(i).startsWith(QLatin1String("<![CDATA["))) {
            // A section is copied as it is, up to its end; the reader judges the rest.
            const qsizetype end = text.indexOf(QLatin1String("]]>"), i + 9);
            const qsizetype stop = end < 0 ? text.size() : end + 3;
            for (; i < stop; ++i) {
                const QChar d = text[i];
                const bool control = d.unicode() < 0x20 && d != QLatin1Char('\t') &&
                                     d != QLatin1Char('\n') && d != QLatin1Char('\r');
                out += control ? QChar(QLatin1Char(' ')) : d;
            }
            // Steps back one so the outer loop's increment lands on the first character after the
            // section.
            --i;
        } else if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
                   c != QLatin1Char('\r')) {
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('&') && referenceLength(text, i) == 0) {
            out += QLatin1String("&amp;");
        } else if (c == QLatin1Char('<')) {
            const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
            const bool tag = isNameStart(next) || next == QLatin1Char('/') ||
                             next == QLatin1Char('!') || next == QLatin1Char('?');
            out += tag ? QStringLiteral("<") : QStringLiteral("&lt;");
        } else if (c.unicode() == 0xfffe || c.unicode() == 0xffff) {
            out += QChar(0xfffd);
        } else {
            out += c;
        }
    }
    return out;
}

// Every url( in the value names something inside the document; nothing is escaped, and no
// scheme is named (no value the libraries write holds a colon, so a value with one is dropped
// whole rather than read as Qt SVG might read it).
bool onlyLocalReferences(const QString& value) {
    // Any backslash or colon anywhere rejects the whole value before any url is looked at.
    if (value.contains(QLatin1Char('\\')) || value.contains(QLatin1Char(':')))
        return false;
    const QString lower = value.toLower();
    // Searching the lowercased copy makes "URL(" count as well; a "url" not followed by '(' after
    // spaces is skipped. E.g. "url( '#g1')" passes past the spaces and quote to '#', while
    // "url(a.png)" returns false.
    for (qsizetype at = lower.indexOf(QLatin1String("url")); at >= 0;
         at = lower.indexOf(QLatin1String("url"), at + 3)) {
        qsizetype i = at + 3;
        while (i < lower.size() && lower[i].isSpace())
            ++i;
        if (i >= lower.size() || lower[i] != QLatin1Char('('))
            continue;
        ++i;
        while (i < lower.size() && (lower[i].isSpace() || lower[i] == QLatin1Char('"') ||
                                    lower[i] == QLatin1Char('\'')))
            ++i;
        if (i >= lower.size() || lower[i] != QLatin1Char('#'))
            return false;
    }
    return true;
}

// The family the reader can draw text in that is nearest to the one named.
QString genericFamily(const QString& family) {
    // Substring tests on the lowercased name in a fixed order: monospace words first, then "sans"
    // before the serif words, so "Sans Serif Bold" gives sans-serif and "X Mono" monospace; a list
    // such as "A, B" becomes one generic name, and anything unmatched sans-serif.
    const QString name = family.toLower();
    for (const char* mono : {"courier", "mono", "consol", "typewriter", "fixed", "lucida console"})
        if (name.contains(QLatin1String(mono)))
            return QStringLiteral("monospace");
    if (name.contains(QLatin1String("sans")))
        return QStringLiteral("sans-serif");
    for (const char* serif : {"times", "serif", "roman", "georgia", "garamond", "book", "century",
                              "palatino", "cambria", "bodoni", "schoolbook"})
        if (name.contains(QLatin1String(serif)))
            return QStringLiteral("serif");
    return QStringLiteral("sans-serif");
}

// The value of a presentation attribute or property as it is kept, or a null string to drop it.
QString keptPresentation(const QString& name, const QString& value) {
    // A null string is the signal to drop, so every refusal returns one.
    if (!presentation().contains(name) || !onlyLocalReferences(value))
        return QString();
    if (name == QLatin1String("font-family"))
        return genericFamily(value);
    // An empty kept value is returned as "" rather than null, so callers keep it instead of
    // reading it as dropped.
    return value.isNull() ? QStringLiteral("") : value;
}

// Splits on ';' and keeps name:value pairs with a lowercased, trimmed name; e.g. "fill:red; Stroke
// : url(#a); foo:1" gives "fill:red;stroke:url(#a)". A declaration without a colon is dropped, and
// the result may be empty.
QString keptStyle(const QString& style) {
    QStringList kept;
    for (const QString& declaration : style.split(QLatin1Char(';'))) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = declaration.left(colon).trimmed().toLower();
        const QString value = keptPresentation(name, declaration.mid(colon + 1).trimmed());
        if (!value.isNull())
            kept << name + QLatin1Char(':') + value;
    }
    return kept.join(QLatin1Char(';'));
}

// A data: URL of a PNG, JPEG or BMP picture, judged by its first bytes.
bool isEmbeddedPicture(const QString& href) {
    // The whole href must match: a listed image type, base64, and then only base64 characters or
    // whitespace.
    static const QRegularExpression form(
        QStringLiteral("^data:image/(png|jpeg|jpg|bmp);base64,[A-Za-z0-9+/=\\s]*$"));
    if (!form.match(href).hasMatch())
        return false;
    const qsizetype comma = href.indexOf(QLatin1Char(','));
    // At most 16 base64 characters decode to at most 12 bytes, enough for the eight-byte PNG
    // signature, the longest tested.
    const QByteArray head = QByteArray::fromBase64(href.mid(comma + 1, 16).toLatin1());
    return head.startsWith("\x89PNG\r\n\x1a\n") || head.startsWith("\xff\xd8\xff") ||
           head.startsWith("BM");
}

// Writes the kept drawing into the caller's buffer while reading the mended text; the picture ids
// it records persist, so one instance serves one drawing.
class Cleaner {
public:
    // The writer points at `out`, which run must be given again so it can return what was written.
    explicit Cleaner(QByteArray& out) : m_writer(&out) {}

    CleanSvg run(const QString& text, QByteArray& out) {
        QXmlStreamReader reader(text);
        reader.setNamespaceProcessing(false);
        m_writer.writeStartDocument();
        // depth counts every open element, dropped ones included, so each end tag is matched to
        // its start.
        int depth = 0;
        int skipping = 0; // depth of the element being dropped, with all it holds
        int inText = 0;
        bool root = true;
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                ++depth;
                // Checked before skipping, so even a dropped subtree cannot nest past the limit.
                if (depth > maxMetafileSvgDepth)
                    return {{}, QStringLiteral("the drawing nests too deep")};
                if (skipping)
                    break;
                const QString name = reader.qualifiedName().toString();
                // root stays true until an element is written, so the first start element read
                // must be svg.
                if (root && name != QLatin1String("svg"))
                    return {{}, QStringLiteral("the drawing is no SVG")};
                // skipping records the depth where dropping began; starts inside it only raise
                // depth. startElement returns false only before writing anything.
                if (!keptElements().contains(name) ||
                    !startElement(name, reader.attributes(), root)) {
                    skipping = depth;
                    break;
                }
                root = false;
                // inText counts open text and tspan elements, so character data is written only
                // inside them and whitespace elsewhere is dropped.
                if (name == QLatin1String("text") || name == QLatin1String("tspan"))
                    ++inText;
                break;
            }
            case QXmlStreamReader::EndElement:
                if (skipping) {
                    // Only the end tag at the depth where skipping began ends it; e.g. dropping at
                    // depth 3, an inner end at depth 4 leaves skipping set, and the end at depth 3
                    // clears it.
                    if (skipping == depth)
                        skipping = 0;
                } else {
                    const auto name = reader.qualifiedName();
                    if (name == QLatin1String("text") || name == QLatin1String("tspan"))
                        --inText;
                    // Every written start has its end written here, so the writer's nesting
                    // mirrors the kept elements.
                    m_writer.writeEndElement();
                }
                --depth;
                break;
            case QXmlStreamReader::Characters:
                // QXmlStreamWriter escapes the text it writes.
                if (!skipping && inText > 0)
                    m_writer.writeCharacters(reader.text().toString());
                break;
            // None of these are copied, so comments, processing instructions and the document type
            // do not reach the output.
            default: // the declaration, document type, comments, instructions, references
                break;
            }
        }
        // Whatever was already written to `out` is not returned; the result carries an empty svg
        // and the reason.
        if (reader.hasError())
            return {{}, QStringLiteral("the drawing cannot be read: %1").arg(reader.errorString())};
        // No element was written at all.
        if (root)
            return {{}, QStringLiteral("the drawing is empty")};
        m_writer.writeEndDocument();
        return {out, {}};
    }

private:
    // Filters the attributes, settles the href and writes the start tag; it returns false only for
    // image and use, before anything is written, so run drops them cleanly.
    bool startElement(const QString& name, const QXmlStreamAttributes& attributes, bool root) {
        QXmlStreamAttributes kept;
        QString href;
        for (const QXmlStreamAttribute& attribute : attributes) {
            const QString key = attribute.qualifiedName().toString();
            const QString value = attribute.value().toString();
            // The href is kept aside and written last as xlink:href whichever form it came in; if
            // both forms are present the later one wins.
            if (key == QLatin1String("xlink:href") || key == QLatin1String("href")) {
                href = value;
            } else if (key == QLatin1String("style")) {
                // style is always written, even when no property survives.
                kept.append(key, keptStyle(value));
            } else if (geometry().contains(key)) {
                if (onlyLocalReferences(value))
                    kept.append(key, value);
            } else {
                const QString presented = keptPresentation(key, value);
                if (!presented.isNull())
                    kept.append(key, presented);
            }
        }
        // The id is taken from the input attributes, so it is recorded even when the output drops
        // it.
        const QString id = attributes.value(QLatin1String("id")).toString();
        if (name == QLatin1String("image")) {
            if (!isEmbeddedPicture(href))
                return false;
            // Recording ids as images are written means a use can only refer to an image that
            // comes before it in the document.
            m_images.insert(id);
        } else if (name == QLatin1String("use")) {
            if (!href.startsWith(QLatin1Char('#')) || !m_images.contains(href.mid(1)))
                return false;
        } else if (!href.isEmpty() &&
                   !(href.startsWith(QLatin1Char('#')) && onlyLocalReferences(href))) {
            href.clear(); // a gradient or pattern taken from elsewhere: drawn without it
        }
        m_writer.writeStartElement(name);
        // The namespaces are declared once, on the root, since the input's own declarations were
        // not copied.
        if (root) {
            m_writer.writeAttribute(QStringLiteral("xmlns"),
                                    QStringLiteral("http://www.w3.org/2000/svg"));
            m_writer.writeAttribute(QStringLiteral("xmlns:xlink"),
                                    QStringLiteral("http://www.w3.org/1999/xlink"));
        }
        m_writer.writeAttributes(kept);
        if (!href.isEmpty())
            m_writer.writeAttribute(QStringLiteral("xlink:href"), href);
        return true;
    }

    QXmlStreamWriter m_writer;
    // Filled only by image elements that were written.
    QSet<QString> m_images; // the ids of the pictures written so far
};

} // namespace

// out is declared before the cleaner, so the buffer outlives the writer that points at it.
CleanSvg cleanMetafileSvg(const QByteArray& svg) {
    QByteArray out;
    Cleaner cleaner(out);
    return cleaner.run(mended(svg), out);
}

} // namespace dustmire
