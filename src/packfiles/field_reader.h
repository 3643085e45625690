// The comma-delimited sequential field reader shared by the catalogue and the opponent files.
#pragma once

#include "runtime/game_rules.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace dustmire {

// Reads fields one after another from a text file in code page 1251, as a stream: only the
// field being read and a small buffer are ever held in memory.
// - blanks (spaces and tabs) before a field are skipped, as are blank lines between fields;
// - after a comma the next field may be empty: a line end or the end of the file ends it;
// - a field that begins with a double quote runs to the next double quote; the quotes are
//   dropped and it may hold commas; anything between the closing quote and the next comma or
//   line end is dropped;
// - any other field runs to the next comma or line end; its trailing blanks are dropped;
// - the comma or line end that ends a field is consumed with it;
// - CR LF, LF and a last line without a line end read the same.
// No real name or path comes near `maxStretch` bytes: a field, the rest of a line after a
// quoted field, or a run of blanks and blank lines longer than that ends the reading with
// run-time error 7 (Out of memory), naming the file and the line where it began.
class FieldReader {
public:
    static constexpr qsizetype maxStretch = fieldMaxBytes;

    // Reads from the device, which must be open for reading; the reader owns it.
    FieldReader(std::unique_ptr<QIODevice> device, QString fileName);
    // Reads from bytes already in memory.
    FieldReader(QByteArray bytes, QString fileName);
    ~FieldReader();

    // Reads the next field; throws RunTimeError 62 (Input past end of file) when none is left.
    QString readField();

    // True when nothing but blanks and line ends remains. Reads ahead without consuming.
    bool atEnd();

    // Line (counted from 1) on which the last field read began.
    int line() const { return m_fieldLine; }
    const QString& fileName() const { return m_fileName; }

private:
    int peek(qsizetype ahead = 0); // the byte `ahead` places on, or -1 past the end
    void advance(qsizetype count = 1);
    qsizetype lineEndLength();
    void skipBlanks(qsizetype& skipped, int startLine);
    void consumeLineEnd();
    [[noreturn]] void tooLong(int startLine, const QString& what) const;

    std::unique_ptr<QIODevice> m_device;
    QString m_fileName;
    QByteArray m_buffer;   // bytes read from the device and not yet consumed, from m_start
    qsizetype m_start = 0; // the first unconsumed byte of m_buffer
    bool m_deviceDone = false;
    int m_line = 1;
    int m_fieldLine = 0;
    bool m_afterComma = false; // the last field ended with a comma
};

} // namespace dustmire
