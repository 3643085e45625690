// A fresh temporary folder made the current one for the length of a test.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dustmire::testing {

// Enters a new empty folder; the former current folder comes back when it goes out of scope.
class TempCurrentFolder {
public:
    TempCurrentFolder() : m_previous(QDir::currentPath()) {
        EXPECT_TRUE(m_folder.isValid());
        EXPECT_TRUE(QDir::setCurrent(m_folder.path()));
    }
    ~TempCurrentFolder() { QDir::setCurrent(m_previous); }
    TempCurrentFolder(const TempCurrentFolder&) = delete;
    TempCurrentFolder& operator=(const TempCurrentFolder&) = delete;

    QString path() const { return m_folder.path(); }

    // Writes a file (folders in `relativePath`, separated by '/', are made as needed).
    void write(const QString& relativePath, const QByteArray& bytes) const {
        const QString full = m_folder.filePath(relativePath);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).absolutePath()));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

private:
    QString m_previous;
    QTemporaryDir m_folder;
};

} // namespace dustmire::testing
