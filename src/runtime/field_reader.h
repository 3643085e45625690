// The comma-delimited sequential field reader shared by the catalogue and the opponent files.
#pragma once

#include <QByteArray>
#include <QString>

namespace dustmire {

// Reads fields one after another from the raw bytes of a text file in code page 1251:
// - blanks (spaces and tabs) before a field are skipped, as are blank lines between fields;
// - after a comma the next field may be empty: a line end or the end of the file ends it;
// - a field that begins with a double quote runs to the next double quote; the quotes are
//   dropped and it may hold commas; anything between the closing quote and the next comma or
//   line end is dropped;
// - any other field runs to the next comma or line end; its trailing blanks are dropped;
// - the comma or line end that ends a field is consumed with it;
// - CR LF, LF and a last line without a line end read the same.
class FieldReader {
public:
    FieldReader(QByteArray bytes, QString fileName);

    // Reads the next field; throws RunTimeError 62 (Input past end of file) when none is left.
    QString readField();

    // True when nothing but blanks and line ends remains.
    bool atEnd() const;

    // Line (counted from 1) on which the last field read began.
    int line() const { return m_fieldLine; }
    const QString& fileName() const { return m_fileName; }

private:
    qsizetype lineEndLength(qsizetype pos) const;
    void skipBlanks();
    void consumeLineEnd();

    QByteArray m_bytes;
    QString m_fileName;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_fieldLine = 0;
    bool m_afterComma = false; // the last field ended with a comma
};

} // namespace dustmire
