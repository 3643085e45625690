// The opponent selection window: the list of opponents, its choice, and the game's first close.
#pragma once

#include "packfiles/catalogue.h"

#include <QFont>
#include <QWidget>

#include <vector>

class QListWidget;

namespace dustmire {

class WindowHost;

class SelectionWindow : public QWidget {
public:
    static constexpr int width = 413;
    static constexpr int height = 286;

    explicit SelectionWindow(WindowHost& forms);
    ~SelectionWindow() override;

    // Load handler: reads the catalogue into the list and the path table.
    void Form_Load();
    // A change of the selected row: hands the opponent to the fight window, shows it and
    // unloads this window.
    void lstMonstr_Click();

    QListWidget* lstMonstr() const { return m_lstMonstr; }
    const QString& opponentFile(int k) const { return m_opponentFiles.at(k); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closed by the window system's own means: unloaded, like the game's own ways out do.
    void closeEvent(QCloseEvent* event) override;

private:
    // A key pressed in the list while no row is selected: a navigation key selects the first
    // row (and so chooses it). Returns whether the key was taken.
    bool firstKey(int key);
    // Starts reading the opponent of the row at that place of the list, if there is one.
    void readAheadAt(QPoint position);
    // Gets the fight window's pictures and fonts ready, the first time the pointer moves over
    // the list: the player is about to choose. (Not sooner: the memory they take would count
    // against the start-up of a game that may never reach the fight.)
    void warmUpFight();

    WindowHost& m_forms;
    bool m_warmedUp = false;
    std::vector<QFont> m_fightFonts; // kept ready for the fight window, which this one opens
    QListWidget* m_lstMonstr = nullptr;
    std::array<QString, catalogueCapacity + 1> m_opponentFiles;
};

} // namespace dustmire
