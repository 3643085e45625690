// The run-time error that stops the game: the platform's error number and message, and where.
#pragma once

#include <QString>

#include <exception>
#include <string>

namespace dustmire {

enum class ErrorNumber : int {
    InvalidCall = 5,      // "Invalid procedure call or argument"
    Overflow = 6,         // "Overflow"
    OutOfMemory = 7,      // "Out of memory"
    SubscriptRange = 9,   // "Subscript out of range"
    TypeMismatch = 13,    // "Type mismatch"
    FileNotFound = 53,    // "File not found"
    PastEndOfFile = 62,   // "Input past end of file"
    InvalidValue = 380,   // "Invalid property value"
    InvalidPicture = 481, // "Invalid picture"
};

// The platform's message for an error number, e.g. "File not found" for 53.
QString errorMessage(ErrorNumber number);

// Where an error happened. Zero means "not known" for the numbers.
struct ErrorPlace {
    QString file;   // the file as the game named it (see namedFile), empty when not known
    int record = 0; // catalogue record, counted from 1
    int item = 0;   // opponent data file item, counted from 1
    int line = 0;   // line in the file, counted from 1
};

// How an error's place names a file the data named: an empty name is written "" so that the
// report still says which file it means. (The report itself cuts a very long name short.)
QString namedFile(const QString& name);

// The report is one line of plain text: control characters (a NUL, ESC, line ends, ...) are
// written as escapes such as \0, \x1b or \n, so that nothing in a name can cut the line short
// or reach the terminal raw. Backslashes stay as they are: they are the data's folder separator.
QString escapeControls(const QString& text);

class RunTimeError : public std::exception {
public:
    explicit RunTimeError(ErrorNumber number, ErrorPlace place = {}, QString detail = {});

    ErrorNumber number() const { return m_number; }
    QString message() const { return errorMessage(m_number); }
    const ErrorPlace& place() const { return m_place; }
    // A plain explanation beyond the platform's message, e.g. "2 files match: a.txt, A.TXT".
    const QString& detail() const { return m_detail; }

    // Fills in the parts of the place that are not yet known; used by callers that know the file.
    RunTimeError& at(const ErrorPlace& outer);

    // Adds to the detail, after what it already says: "detail; more".
    RunTimeError& note(const QString& more);

    // One line: "Run-time error 53: File not found: Vop_main.ini, line 3 (detail)", with its
    // control characters escaped.
    QString report() const;

    const char* what() const noexcept override;

private:
    ErrorNumber m_number;
    ErrorPlace m_place;
    QString m_detail;
    mutable std::string m_what;
};

} // namespace dustmire
