// A small opponent pack in a temporary folder, made the current folder for one test.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace dustmire::testing {

// The current folder for one test: a catalogue of two opponents ("Чужой" in row 0 with the data
// file alien1.txt, "Монстр" in row 1 with monstr2.txt), their data files and sprite sheets.
class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    void write(const QString& name, const QByteArray& bytes) const;
    void remove(const QString& name) const;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace dustmire::testing
