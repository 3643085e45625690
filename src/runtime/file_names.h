// Names of files and folders as the system gives them: bytes. Packs made on Windows of old
// hold their names in the packs' own code page (1251), or in 866 from DOS-era archivers, where
// this system expects UTF-8; such a name is no valid UTF-8 and no QString can hold its bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace dustmire {

// A name as a person reads it: the bytes as UTF-8 where they are valid UTF-8, otherwise
// decoded from code page 1251. For reports only: it may not lead back to the same bytes.
QString readableName(QByteArrayView native);

// The current folder's absolute path, readable as above. Never used to find a file: the game
// finds its files relative to the current folder, by their bytes.
QString readableCurrentFolder();

// How a folder entry's name compares with a name a data file gives.
struct NameMatch {
    enum Kind { None, Exact, OtherCase };
    Kind kind = None;
    int codePage = 0; // 0 for a name in UTF-8; 1251 or 866 for one decoded from that code page
    QString decoded;  // the entry's name as it was compared
};

// Compares entries' names with `wanted`: a name in valid UTF-8 as it stands; any other first
// decoded from code page 1251 and, when that does not match, from code page 866. The same
// letters are Exact, letters differing only in case OtherCase. ASCII names are compared
// without decoding, which keeps a folder of 100 000 files quick to search.
class NameMatcher {
public:
    explicit NameMatcher(const QString& wanted);
    NameMatch match(const char* entry) const;

private:
    QString m_wanted;
    QByteArray m_utf8;
};

} // namespace dustmire
