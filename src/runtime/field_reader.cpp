// The comma-delimited sequential field reader shared by the catalogue and the opponent files.
#include "runtime/field_reader.h"

#include "runtime/cp1251.h"
#include "runtime/run_time_error.h"

namespace dustmire {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

FieldReader::FieldReader(QByteArray bytes, QString fileName)
    : m_bytes(std::move(bytes)), m_fileName(std::move(fileName)) {}

qsizetype FieldReader::lineEndLength(qsizetype pos) const {
    if (pos >= m_bytes.size())
        return 0;
    if (m_bytes[pos] == '\n')
        return 1;
    if (m_bytes[pos] == '\r')
        return pos + 1 < m_bytes.size() && m_bytes[pos + 1] == '\n' ? 2 : 1;
    return 0;
}

void FieldReader::skipBlanks() {
    while (m_pos < m_bytes.size() && isBlank(m_bytes[m_pos]))
        ++m_pos;
}

void FieldReader::consumeLineEnd() {
    m_pos += lineEndLength(m_pos);
    ++m_line;
}

QString FieldReader::readField() {
    if (m_afterComma) {
        // The field after a comma may be empty: the line or the file ends right there.
        skipBlanks();
        if (m_pos >= m_bytes.size() || lineEndLength(m_pos) > 0) {
            m_fieldLine = m_line;
            if (m_pos < m_bytes.size())
                consumeLineEnd();
            m_afterComma = false;
            return {};
        }
    } else {
        // At the start of a line: blank lines before the field are skipped.
        for (;;) {
            skipBlanks();
            if (m_pos >= m_bytes.size())
                throw RunTimeError(ErrorNumber::PastEndOfFile, {m_fileName, 0, 0, m_line});
            if (lineEndLength(m_pos) == 0)
                break;
            consumeLineEnd();
        }
    }

    m_fieldLine = m_line;
    QString field;
    if (m_bytes[m_pos] == '"') {
        const qsizetype start = ++m_pos;
        while (m_pos < m_bytes.size() && m_bytes[m_pos] != '"') {
            const qsizetype lineEnd = lineEndLength(m_pos);
            if (lineEnd > 0) {
                m_pos += lineEnd;
                ++m_line;
            } else {
                ++m_pos;
            }
        }
        field = decodeCp1251(QByteArrayView(m_bytes).sliced(start, m_pos - start));
        field.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (m_pos < m_bytes.size())
            ++m_pos; // the closing quote
        // Whatever stands between the closing quote and the end of the field is dropped.
        while (m_pos < m_bytes.size() && m_bytes[m_pos] != ',' && lineEndLength(m_pos) == 0)
            ++m_pos;
    } else {
        const qsizetype start = m_pos;
        while (m_pos < m_bytes.size() && m_bytes[m_pos] != ',' && lineEndLength(m_pos) == 0)
            ++m_pos;
        qsizetype end = m_pos;
        while (end > start && isBlank(m_bytes[end - 1]))
            --end;
        field = decodeCp1251(QByteArrayView(m_bytes).sliced(start, end - start));
    }

    m_afterComma = false;
    if (m_pos < m_bytes.size()) {
        if (m_bytes[m_pos] == ',') {
            ++m_pos;
            m_afterComma = true;
        } else {
            consumeLineEnd();
        }
    }
    return field;
}

bool FieldReader::atEnd() const {
    for (qsizetype pos = m_pos; pos < m_bytes.size(); ++pos) {
        const char c = m_bytes[pos];
        if (!isBlank(c) && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

} // namespace dustmire
