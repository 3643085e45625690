// Reading the opponent's file and sheet on a worker thread.
#include "fight/opponent_reading.h"

#include "packfiles/pictures.h"
#include "runtime/run_time_error.h"

#include <QThreadPool>

#include <atomic>
#include <memory>
#include <new>

namespace dustmire {

namespace {

std::optional<FileStamp> sheetStamp(const QString& picturePath) {
    return picturePath.isEmpty() ? std::nullopt : gameFileStamp(picturePath);
}

// Runs one step of the reading; a failed allocation in it is run-time error 7 naming the file it
// was reading, delivered where the reading's other errors are.
template <class Step> void namingFailedAllocation(const QString& file, Step&& step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        throw RunTimeError(ErrorNumber::OutOfMemory, ErrorPlace{file},
                           QStringLiteral("the memory to read it could not be had"));
    }
}

} // namespace

ReadOpponent readOpponent(const QString& opponentFile, OpponentStamps* stamps) {
    ReadOpponent read;
    if (stamps)
        stamps->dataFile = gameFileStamp(opponentFile);
    namingFailedAllocation(opponentFile, [&] { read.data = readOpponentFile(opponentFile); });
    if (stamps)
        stamps->sheet = sheetStamp(read.data.picturePath);
    namingFailedAllocation(read.data.picturePath, [&] {
        read.sheet = loadPicture(read.data.picturePath);
        read.runs = SheetRuns(read.sheet, read.data.width, read.data.height,
                              SheetRuns::Keep::WhenFaster, sheetColumnsDrawn(read.data));
    });
    return read;
}

OpponentReading OpponentReading::start(const QString& opponentFile) {
    return start(opponentFile, false);
}

OpponentReading OpponentReading::startAhead(const QString& opponentFile) {
    return start(opponentFile, true);
}

OpponentReading OpponentReading::start(const QString& opponentFile, bool ahead) {
    auto promise = std::make_shared<std::promise<ReadOpponent>>();
    OpponentReading reading;
    reading.m_file = opponentFile;
    reading.m_ahead = ahead;
    reading.m_result = promise->get_future();
    reading.m_finished = std::make_shared<std::atomic<bool>>(false);
    QThreadPool::globalInstance()->start(
        [promise, opponentFile, ahead, finished = reading.m_finished] {
            try {
                OpponentStamps stamps;
                ReadOpponent read = readOpponent(opponentFile, ahead ? &stamps : nullptr);
                read.stamps = stamps;
                promise->set_value(std::move(read));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
            finished->store(true);
        });
    return reading;
}

bool OpponentReading::isRunning() const {
    return m_result.valid() && m_finished && !m_finished->load();
}

ReadOpponent OpponentReading::take() {
    if (!m_ahead)
        return m_result.get();
    // Read before the choice: a failure is never served (the file may have been fixed since),
    // and a good reading only while its files are still the ones it read.
    ReadOpponent read;
    try {
        read = m_result.get();
    } catch (...) {
        return readOpponent(m_file);
    }
    const OpponentStamps now{gameFileStamp(m_file), sheetStamp(read.data.picturePath)};
    if (now != read.stamps)
        return readOpponent(m_file);
    return read;
}

} // namespace dustmire
