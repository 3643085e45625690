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

ReadOpponent readOpponent(const QString& opponentFile) {
    ReadOpponent read;
    namingFailedAllocation(opponentFile, [&] { read.data = readOpponentFile(opponentFile); });
    namingFailedAllocation(read.data.picturePath, [&] {
        read.sheet = loadPicture(read.data.picturePath);
        read.runs = SheetRuns(read.sheet, read.data.width, read.data.height,
                              SheetRuns::Keep::WhenFaster, sheetColumnsDrawn(read.data));
    });
    return read;
}

OpponentReading OpponentReading::start(const QString& opponentFile) {
    limitPictureMemory();
    auto promise = std::make_shared<std::promise<ReadOpponent>>();
    OpponentReading reading;
    reading.m_file = opponentFile;
    reading.m_result = promise->get_future();
    reading.m_finished = std::make_shared<std::atomic<bool>>(false);
    QThreadPool::globalInstance()->start([promise, opponentFile, finished = reading.m_finished] {
        try {
            promise->set_value(readOpponent(opponentFile));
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
    return m_result.get();
}

} // namespace dustmire
