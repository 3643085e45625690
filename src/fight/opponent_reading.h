// Reading the opponent's file and sheet, and finding the sheet's runs, on a worker thread: the
// fight window starts it before it builds its controls, the selection list when the pointer
// rests on a row, and the load handler takes the result.
#pragma once

#include "packfiles/opponent_file.h"
#include "pixels/sprite_runs.h"
#include "pixels/surface.h"

#include <QString>

#include <atomic>
#include <future>
#include <memory>

namespace dustmire {

// Everything the load reads from files, and the runs of the sheet's cells.
struct ReadOpponent {
    OpponentData data;
    Surface sheet;
    SheetRuns runs;
};

// The columns of sheet cells the fight draws: one per frame of the walk (a Frames of 0 or less
// walks on the first).
inline int sheetColumnsDrawn(const OpponentData& data) {
    return data.frames > 1 ? int(data.frames) : 1;
}

// Reads the opponent file, then the sheet it names; throws RunTimeError as each reader does.
ReadOpponent readOpponent(const QString& opponentFile);

// One reading begun on Qt's global thread pool (which the application waits for when it ends).
// Dropping one never waits for it.
class OpponentReading {
public:
    OpponentReading() = default;
    // Starts reading; call on the main thread.
    static OpponentReading start(const QString& opponentFile);

    bool isFor(const QString& opponentFile) const {
        return m_result.valid() && m_file == opponentFile;
    }
    bool isRunning() const;
    // Waits for the reading and gives its result, or throws what it met, in the order it met it.
    ReadOpponent take();

private:
    QString m_file;
    std::future<ReadOpponent> m_result;
    std::shared_ptr<std::atomic<bool>> m_finished; // set by the worker when it is done
};

} // namespace dustmire
