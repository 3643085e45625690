// The run-time error that stops the game, and its one-line report.
#include "runtime/run_time_error.h"

#include <QStringList>

namespace dustmire {

// A value outside the enumerators, such as an int cast to ErrorNumber, matches no case and falls
// through to the generic message after the switch.
QString errorMessage(ErrorNumber number) {
    switch (number) {
    case ErrorNumber::InvalidCall:
        return QStringLiteral("Invalid procedure call or argument");
    case ErrorNumber::Overflow:
        return QStringLiteral("Overflow");
    case ErrorNumber::OutOfMemory:
        return QStringLiteral("Out of memory");
    case ErrorNumber::SubscriptRange:
        return QStringLiteral("Subscript out of range");
    case ErrorNumber::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case ErrorNumber::FileNotFound:
        return QStringLiteral("File not found");
    case ErrorNumber::PastEndOfFile:
        return QStringLiteral("Input past end of file");
    case ErrorNumber::InvalidValue:
        return QStringLiteral("Invalid property value");
    case ErrorNumber::InvalidPicture:
        return QStringLiteral("Invalid picture");
    }
    return QStringLiteral("Application-defined or object-defined error");
}

// An empty name becomes two quote characters, so a report on an empty path still shows a file
// part.
QString namedFile(const QString& name) {
    return name.isEmpty() ? QStringLiteral("\"\"") : name;
}

namespace {

// A file name as the report shows it: a very long one is cut short in the middle, with its
// length.
QString shortFileName(const QString& name) {
    // Longer names keep 100 characters from each end: a 250-character path shows its first 100,
    // "...", its last 100, then " (250 characters)".
    constexpr qsizetype shown = 200;
    if (name.size() <= shown)
        return name;
    // Both ends: where the path starts and which file it names at last.
    return name.left(shown / 2) + QStringLiteral("...") + name.right(shown / 2) +
           QStringLiteral(" (%1 characters)").arg(name.size());
}

} // namespace

QString escapeControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Passes every unit from the space up, except DEL (0x7f) and the C1 controls 0x80..0x9f;
        // the loop walks UTF-16 units, so surrogate halves pass through unchanged.
        if (u >= 0x20 && u != 0x7f && (u < 0x80 || u > 0x9f)) {
            out += c;
            continue;
        }
        switch (u) {
        case 0:
            out += QStringLiteral("\\0");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            // Any other control shows as two hex digits, e.g. ESC (0x1b) as \x1b and 0x85 as \x85.
            out += QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

RunTimeError::RunTimeError(ErrorNumber number, ErrorPlace place, QString detail)
    : m_number(number), m_place(std::move(place)), m_detail(std::move(detail)) {}

// Only empty or zero fields take the outer value, so a place found closer to the error wins. The
// cached text is dropped so that what() rebuilds it with the new place. Returns itself so that
// calls can be chained.
RunTimeError& RunTimeError::at(const ErrorPlace& outer) {
    if (m_place.file.isEmpty())
        m_place.file = outer.file;
    if (m_place.record == 0)
        m_place.record = outer.record;
    if (m_place.item == 0)
        m_place.item = outer.item;
    if (m_place.line == 0)
        m_place.line = outer.line;
    m_what.clear();
    return *this;
}

RunTimeError& RunTimeError::note(const QString& more) {
    // A detail "a" noted with "b" becomes "a; b"; on an empty detail the note stands alone.
    m_detail = m_detail.isEmpty() ? more : m_detail + QStringLiteral("; ") + more;
    m_what.clear();
    return *this;
}

// Builds number and message, then the file, then record, item and line joined by commas, then the
// detail in parentheses. Escaping runs last over the whole line, so controls in names or details
// are caught too.
QString RunTimeError::report() const {
    QString text =
        QStringLiteral("Run-time error %1: %2").arg(static_cast<int>(m_number)).arg(message());
    if (!m_place.file.isEmpty())
        text += QStringLiteral(": ") + shortFileName(m_place.file);
    QStringList where;
    if (m_place.record > 0)
        where << QStringLiteral("record %1").arg(m_place.record);
    if (m_place.item > 0)
        where << QStringLiteral("item %1").arg(m_place.item);
    if (m_place.line > 0)
        where << QStringLiteral("line %1").arg(m_place.line);
    if (!where.isEmpty())
        text += QStringLiteral(", ") + where.join(QStringLiteral(", "));
    if (!m_detail.isEmpty())
        text += QStringLiteral(" (") + m_detail + QLatin1Char(')');
    return escapeControls(text);
}

// Builds the text on first call and caches it; at() and note() clear the cache, which also ends
// the life of any pointer returned before.
const char* RunTimeError::what() const noexcept {
    if (m_what.empty())
        m_what = report().toStdString();
    return m_what.c_str();
}

} // namespace dustmire
