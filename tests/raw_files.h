// Files written and removed by paths given as bytes, through POSIX calls only: a name that is
// no UTF-8 (a pack's names in code page 1251) cannot go through Qt's paths, which are text.
#pragma once

#include <QByteArray>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace dustmire::testing {

// Writes a file at `path` (relative to the current folder, or absolute); the folders on the
// way are made first.
inline void writeRaw(const QByteArray& path, const QByteArray& bytes) {
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0700);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path.toHex().constData();
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    ::close(fd);
}

// Removes everything inside the folder `folder`, whatever its names.
inline void emptyRawFolder(const QByteArray& folder) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder.toStdString(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

} // namespace dustmire::testing
