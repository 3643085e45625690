// Names of files and folders as the system gives them, read in UTF-8 or the packs' code pages.
#include "runtime/file_names.h"

#include "runtime/cp1251.h"
#include "runtime/cp866.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace dustmire {

namespace {

// Whether an entry's name can equal `name` but for letter case. Where both hold only ASCII this
// is the answer; anything else is left to a full comparison.
bool mayMatch(const char* entry, const QString& name) {
    const char16_t* wanted = reinterpret_cast<const char16_t*>(name.utf16());
    const qsizetype size = name.size();
    qsizetype i = 0;
    for (; entry[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(entry[i]);
        if (i >= size)
            return false; // every byte so far was one character: the entry is longer
        if (byte >= 0x80 || wanted[i] >= 0x80)
            return true;
        const auto fold = [](char16_t c) {
            return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        };
        if (fold(byte) != fold(wanted[i]))
            return false;
    }
    return i == size;
}

NameMatch compare(const QString& decoded, const QString& wanted, int codePage) {
    if (decoded == wanted)
        return {NameMatch::Exact, codePage, decoded};
    if (decoded.compare(wanted, Qt::CaseInsensitive) == 0)
        return {NameMatch::OtherCase, codePage, decoded};
    return {};
}

} // namespace

QString readableName(QByteArrayView native) {
    if (native.isValidUtf8())
        return QString::fromUtf8(native);
    return decodeCp1251(native);
}

QString readableCurrentFolder() {
    QByteArray path(4096, '\0');
    while (::getcwd(path.data(), static_cast<size_t>(path.size())) == nullptr) {
        if (errno != ERANGE || path.size() > (1 << 20))
            return QDir::currentPath();
        path.resize(path.size() * 2);
    }
    path.truncate(static_cast<qsizetype>(std::strlen(path.constData())));
    return readableName(path);
}

NameMatcher::NameMatcher(const QString& wanted) : m_wanted(wanted), m_utf8(wanted.toUtf8()) {}

NameMatch NameMatcher::match(const char* entry) const {
    if (m_utf8 == entry)
        return {NameMatch::Exact, 0, m_wanted};
    if (!mayMatch(entry, m_wanted))
        return {};
    const QByteArrayView bytes(entry, static_cast<qsizetype>(std::strlen(entry)));
    if (bytes.isValidUtf8())
        return compare(QString::fromUtf8(bytes), m_wanted, 0);
    // One byte a character in both code pages: the lengths must agree.
    if (bytes.size() != m_wanted.size())
        return {};
    const NameMatch windows = compare(decodeCp1251(bytes), m_wanted, 1251);
    if (windows.kind != NameMatch::None)
        return windows;
    return compare(decodeCp866(bytes), m_wanted, 866);
}

} // namespace dustmire
