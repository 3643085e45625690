// Reading the opponent's file and sheet, and finding the sheet's runs, on a worker thread: the
// fight window starts it before it builds its controls, the selection list when the pointer
// rests on a row, and the load handler takes the result.
#pragma once

#include "packfiles/game_files.h"
#include "packfiles/opponent_file.h"
#include "pixels/sprite_runs.h"
#include "pixels/surface.h"

#include <QString>

#include <atomic>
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

// Reads the opponent file, then the sheet it names; throws RunTimeError as each reader does.
// With `stamps`, stamps each file before reading it.
ReadOpponent readOpponent(const QString& opponentFile, OpponentStamps* stamps = nullptr);

// One reading begun on Qt's global thread pool (which the application waits for when it ends).
// Dropping one never waits for it.
class OpponentReading {
public:
    OpponentReading() = default;
    // Starts reading the chosen opponent; call on the main thread.
    static OpponentReading start(const QString& opponentFile);
    // Starts reading an opponent before it is chosen. Its files may be saved, replaced or fixed
    // before the choice: take() reads again unless the reading succeeded and both its files
    // are still the very ones it read.
    static OpponentReading startAhead(const QString& opponentFile);

    bool isFor(const QString& opponentFile) const {
        return m_result.valid() && m_file == opponentFile;
    }
    bool isRunning() const;
    // Waits for the reading and gives its result, or throws what it met, in the order it met it.
    ReadOpponent take();

private:
    static OpponentReading start(const QString& opponentFile, bool ahead);

    QString m_file;
    bool m_ahead = false;
    std::future<ReadOpponent> m_result;
    std::shared_ptr<std::atomic<bool>> m_finished; // set by the worker when it is done
};

} // namespace dustmire
