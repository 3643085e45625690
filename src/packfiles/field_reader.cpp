// The comma-delimited sequential field reader shared by the catalogue and the opponent files.
#include "packfiles/field_reader.h"

#include "runtime/cp1251.h"
#include "runtime/run_time_error.h"

#include <QBuffer>

namespace dustmire {

namespace {

// Each refill of the buffer reads up to this many bytes from the device.
constexpr qsizetype chunkSize = 64 * 1024;

bool isBlank(int c) {
    return c == ' ' || c == '\t';
}

// Wraps the bytes in an open read-only buffer, so both constructors read through the same device
// path.
std::unique_ptr<QIODevice> memoryDevice(QByteArray bytes) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(std::move(bytes));
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

} // namespace

FieldReader::FieldReader(std::unique_ptr<QIODevice> device, QString fileName)
    : m_device(std::move(device)), m_fileName(std::move(fileName)) {}

FieldReader::FieldReader(QByteArray bytes, QString fileName)
    : FieldReader(memoryDevice(std::move(bytes)), std::move(fileName)) {}

FieldReader::~FieldReader() = default;

// Refills until the byte `ahead` places on is buffered or the device is exhausted, first dropping
// consumed bytes so the buffer holds only unconsumed bytes plus the new chunk.
int FieldReader::peek(qsizetype ahead) {
    while (m_start + ahead >= m_buffer.size() && !m_deviceDone) {
        if (m_start > 0) {
            m_buffer.remove(0, m_start);
            m_start = 0;
        }
        const qsizetype had = m_buffer.size();
        m_buffer.resize(had + chunkSize);
        // Reads straight into the grown tail, then shrinks to what arrived; a read of 0 or -1
        // marks the device done, and it is never read again.
        const qint64 got = m_device->read(m_buffer.data() + had, chunkSize);
        m_buffer.resize(had + (got > 0 ? got : 0));
        if (got <= 0)
            m_deviceDone = true;
    }
    if (m_start + ahead >= m_buffer.size())
        return -1;
    return static_cast<unsigned char>(m_buffer[m_start + ahead]);
}

void FieldReader::advance(qsizetype count) {
    m_start += count;
}

// CR LF counts 2, and a lone CR or LF counts 1, so all three end a line alike.
qsizetype FieldReader::lineEndLength() {
    const int c = peek();
    if (c == '\n')
        return 1;
    if (c == '\r')
        return peek(1) == '\n' ? 2 : 1;
    return 0;
}

void FieldReader::tooLong(int startLine, const QString& what) const {
    throw RunTimeError(ErrorNumber::OutOfMemory, {m_fileName, 0, 0, startLine},
                       QStringLiteral("%1 longer than %2 bytes").arg(what).arg(maxStretch));
}

// `skipped` is shared by the caller's calls, so blanks and blank lines before one field count
// together against maxStretch.
void FieldReader::skipBlanks(qsizetype& skipped, int startLine) {
    while (isBlank(peek())) {
        advance();
        if (++skipped > maxStretch)
            tooLong(startLine, QStringLiteral("a run of blanks and blank lines"));
    }
}

void FieldReader::consumeLineEnd() {
    advance(lineEndLength());
    ++m_line;
}

QString FieldReader::readField() {
    // The line where the gap began, reported if the gap proves too long.
    const int gapLine = m_line;
    qsizetype skipped = 0;
    if (m_afterComma) {
        // The field after a comma may be empty: the line or the file ends right there.
        skipBlanks(skipped, gapLine);
        // Example: "a,\n" reads "a", then an empty field; its line end is consumed so that the
        // next field starts on the next line.
        if (peek() < 0 || lineEndLength() > 0) {
            m_fieldLine = m_line;
            if (peek() >= 0)
                consumeLineEnd();
            m_afterComma = false;
            return {};
        }
    } else {
        // At the start of a line: blank lines before the field are skipped.
        for (;;) {
            skipBlanks(skipped, gapLine);
            // At the start of a line, the end of the file means no field is left: error 62.
            if (peek() < 0)
                throw RunTimeError(ErrorNumber::PastEndOfFile, {m_fileName, 0, 0, m_line});
            const qsizetype lineEnd = lineEndLength();
            if (lineEnd == 0)
                break;
            skipped += lineEnd;
            if (skipped > maxStretch)
                tooLong(gapLine, QStringLiteral("a run of blanks and blank lines"));
            consumeLineEnd();
        }
    }

    m_fieldLine = m_line;
    QByteArray raw;
    QString field;
    // Inside quotes, line ends are kept and counted, and CR LF becomes LF after decoding; a lone
    // CR or LF is kept as it is.
    if (peek() == '"') {
        advance();
        for (int c = peek(); c >= 0 && c != '"'; c = peek()) {
            const qsizetype lineEnd = lineEndLength();
            if (lineEnd > 0) {
                // The line-end bytes are already buffered, since lineEndLength peeked them.
                raw.append(m_buffer.constData() + m_start, lineEnd);
                advance(lineEnd);
                ++m_line;
            } else {
                raw.append(static_cast<char>(c));
                advance();
            }
            if (raw.size() > maxStretch)
                tooLong(m_fieldLine, QStringLiteral("a field"));
        }
        field = decodeCp1251(raw);
        field.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // A quote that is never closed lets the field run to the end of the file, without an
        // error.
        if (peek() >= 0)
            advance(); // the closing quote
        // Whatever stands between the closing quote and the end of the field is dropped.
        const int junkLine = m_line;
        qsizetype junk = 0;
        // Example: "ab" x,c reads "ab", then "c".
        for (int c = peek(); c >= 0 && c != ',' && lineEndLength() == 0; c = peek()) {
            advance();
            if (++junk > maxStretch)
                tooLong(junkLine, QStringLiteral("a line"));
        }
    } else {
        for (int c = peek(); c >= 0 && c != ',' && lineEndLength() == 0; c = peek()) {
            raw.append(static_cast<char>(c));
            advance();
            if (raw.size() > maxStretch)
                tooLong(m_fieldLine, QStringLiteral("a field"));
        }
        // Leading blanks were skipped before the field; trailing ones are trimmed here.
        qsizetype end = raw.size();
        while (end > 0 && isBlank(raw[end - 1]))
            --end;
        raw.truncate(end);
        field = decodeCp1251(raw);
    }

    // Only a comma sets the flag, so only the next field after one may be empty.
    m_afterComma = false;
    if (peek() >= 0) {
        if (peek() == ',') {
            advance();
            m_afterComma = true;
        } else {
            consumeLineEnd();
        }
    }
    return field;
}

// Looks ahead without consuming anything; a long blank tail is capped by maxStretch, like the
// other gaps.
bool FieldReader::atEnd() {
    for (qsizetype ahead = 0;; ++ahead) {
        const int c = peek(ahead);
        if (c < 0)
            return true;
        if (!isBlank(c) && c != '\r' && c != '\n')
            return false;
        if (ahead > maxStretch)
            tooLong(m_line, QStringLiteral("a run of blanks and blank lines"));
    }
}

} // namespace dustmire
