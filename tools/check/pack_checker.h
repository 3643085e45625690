// Checks an opponent pack as the game reads it: what the pack holds, and every finding.
#pragma once

#include "packfiles/finding.h"
#include "packfiles/opponent_file.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace dustmire {

// What the game does where a finding holds.
enum class Effect {
    Stops,      // the game stops with the run-time error in `report`
    Beeps,      // the game gives the beep instead of a sound
    PlaysWrong, // the game plays on, but not as the pack means (the checker's own judgement)
};

// One thing the checker found. For a finding that stops the game, `error` is the game's own
// report: the number, place and detail the game prints. For the others it is the error a reader
// gave, if any (a missing sound is a 53 the game answers with the beep).
struct CheckFinding {
    Effect effect = Effect::Stops;
    std::optional<Finding> error;
    int number() const { return error ? static_cast<int>(error->number) : 0; }
    ErrorPlace at;    // where to fix it: the file as the pack names it, and the record, item, line
    QString message;  // what is wrong, in one line (for an error, it ends with the game's words)
    QString advice;   // how to put it right
    int opponent = 0; // the catalogue record of the opponent it concerns; 0: the pack as a whole
};

// A file of the pack as the game opens it.
struct PackFile {
    QString named;    // as the pack's data name it
    QString resolved; // the file the game's lookup finds, for a person to read; empty if none
};

// One catalogue record and what the game reads for it.
struct CheckedOpponent {
    int record = 0; // in the catalogue, from 1
    QString name;   // the list row
    PackFile dataFile;
    // The values read from the data file (OpponentScan's), and which items gave one.
    OpponentData values;
    std::array<bool, opponentItemCount> read{};
    PackFile sheet;  // empty `named` when the data file names none or was not read
    QSize sheetSize; // the sheet's size once loaded, else invalid
};

struct CheckedSound {
    PackFile file;
    bool playable = false;
    qint64 durationMs = 0;
};

struct PackReport {
    QString folder;     // the pack folder, for a person to read
    PackFile catalogue; // Vop_main.ini as the game finds it
    std::vector<CheckedOpponent> opponents;
    std::vector<CheckedSound> sounds;   // the shot and the end sound
    std::vector<CheckFinding> findings; // in the order met: catalogue, each opponent, sounds
    bool sound() const { return findings.empty(); }
};

// Reads the pack `folder` names, as `dustmire FOLDER` takes it (a pack folder, or its catalogue
// file), with the game's own readers: its Vop_main.ini, every data file, sprite sheet and both
// sounds. Returns what it holds and every finding; the current directory is kept.
// The folder may be given as the system takes it (the command line's own bytes), as its name
// may be no UTF-8 (a folder named in code page 1251).
PackReport checkPack(const QString& folder);
PackReport checkPack(const QByteArray& folder);

// The same, then runs `inside` while the pack folder is still the current one, so that it can
// open the pack's files by the names its data give (loadPicture, openGameFile), as the game
// does. It is not run when the pack cannot be entered.
using InsidePack = std::function<void(const PackReport&)>;
PackReport checkPack(const QByteArray& folder, const InsidePack& inside);

// One line for the report: "FILE:LINE: record R: item I: MESSAGE. Fix: ADVICE."
QString formatFinding(const CheckFinding& finding);

} // namespace dustmire
