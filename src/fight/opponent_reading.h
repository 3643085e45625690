// Reading the opponent's file and sheet, and finding the sheet's runs, on a worker thread: the
// fight window starts it before it builds its controls, the selection list when the pointer
// rests on a row, and the load handler takes the result as soon as it can no longer fail.
#pragma once

#include "packfiles/game_files.h"
#include "packfiles/opponent_file.h"
#include "pixels/sprite_runs.h"
#include "pixels/surface.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace dustmire {

// The files a reading read, each stamped just before it was read: a file written while it was
// read differs from its stamp afterwards.
struct OpponentStamps {
    std::optional<FileStamp> dataFile;
    std::optional<FileStamp> sheet;
    bool operator==(const OpponentStamps&) const = default;
};

// Everything the load reads from files, and the runs of the sheet's cells.
struct ReadOpponent {
    OpponentData data;
    Surface sheet;
    SheetRuns runs;
    OpponentStamps stamps; // only for a reading made ahead of the choice
};

// The columns of sheet cells the fight draws: one per frame of the walk (a Frames of 0 or less
// walks on the first).
inline int sheetColumnsDrawn(const OpponentData& data) {
    return data.frames > 1 ? int(data.frames) : 1;
}

// What a reading tells, on its thread, once nothing is left that can fail while the sheet's rows
// and runs are still to be made (a PNG sheet whose pixel data is read and inflated); and what it
// runs between the sheet's rows from then on (which may wait). Neither is run for a reading that
// ends before that.
struct SettledHooks {
    std::function<void(const OpponentData& data, QSize sheetSize)> settled;
    std::function<void()> betweenRows;
};

// Reads the opponent file, then the sheet it names; throws RunTimeError as each reader does.
// With `stamps`, stamps each file before reading it.
ReadOpponent readOpponent(const QString& opponentFile, OpponentStamps* stamps = nullptr,
                          const SettledHooks& hooks = {});

// Holds a settled reading's last steps (unfiltering the sheet, finding its runs) until it is let
// go, so that they do not compete with the window that is about to show: the rows not made yet
// wait. Letting go, or dropping the hold, lets them run.
class SheetHold {
public:
    struct State;
    SheetHold() = default;
    explicit SheetHold(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    SheetHold(SheetHold&&) noexcept = default;
    SheetHold& operator=(SheetHold&& other) noexcept;
    ~SheetHold() { letGo(); }

    // Holds from now on: the sheet's rows not made yet wait.
    void hold();
    void letGo();
    bool isHeld() const { return m_state != nullptr; }

private:
    std::shared_ptr<State> m_state;
};

// A reading that can no longer fail: the opponent's data and its sheet's size, and the whole
// reading, whose sheet may still be in the making on the reading's threads: `whole` is made once
// `hold` is let go.
struct SettledOpponent {
    OpponentData data;
    QSize sheetSize;
    std::future<ReadOpponent> whole;
    SheetHold hold;
};

// One reading begun on Qt's global thread pool (which the application waits for when it ends).
// Dropping one never waits for it.
class OpponentReading {
public:
    OpponentReading() = default;
    // Starts reading the chosen opponent; call on the main thread.
    static OpponentReading start(const QString& opponentFile);
    // Starts reading an opponent before it is chosen. Its files may be saved, replaced or fixed
    // before the choice: take() and takeSettled() read again unless it succeeded and both its files
    // are still the very ones it read.
    static OpponentReading startAhead(const QString& opponentFile);

    bool isFor(const QString& opponentFile) const {
        return m_result.valid() && m_file == opponentFile;
    }
    bool isRunning() const;
    // Waits for the reading and gives its result, or throws what it met, in the order it met it.
    ReadOpponent take();
    // The same, but gives the reading as soon as it can no longer fail: a large PNG sheet is then
    // still to be unfiltered and its runs found, which wait until the hold is let go.
    SettledOpponent takeSettled();

private:
    static OpponentReading start(const QString& opponentFile, bool ahead);

    struct Settled {
        OpponentData data;
        QSize sheetSize;
        OpponentStamps stamps;
    };

    QString m_file;
    bool m_ahead = false;
    std::future<ReadOpponent> m_result;
    std::future<Settled> m_settled;
    // A reading for the choice is held from its start, since the load takes it at once; one
    // read ahead is held only once it is taken. Dropped untaken, it lets go.
    SheetHold m_hold;
    std::shared_ptr<std::atomic<bool>> m_finished; // set by the worker when it is done
};

} // namespace dustmire
