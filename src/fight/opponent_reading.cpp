// Reading the opponent's file and sheet on a worker thread.
#include "fight/opponent_reading.h"

#include "packfiles/pictures.h"
#include "runtime/run_time_error.h"

#include <QThreadPool>

#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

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

// The sheet's runs, found on a thread of their own a band of cells at a time as the decoder makes
// the sheet's rows, so that they are ready about when the sheet is; for a sheet whose decoder
// tells no rows, or when no thread can be had, found once it is loaded.
class RunsAlongside {
public:
    RunsAlongside(int cellWidth, int cellHeight, int columns)
        : m_cellWidth(cellWidth), m_cellHeight(cellHeight), m_columns(columns) {
        try {
            m_thread = std::thread([this] { findRuns(); });
        } catch (const std::system_error&) {
        }
    }
    ~RunsAlongside() { stop(); }
    RunsAlongside(const RunsAlongside&) = delete;
    RunsAlongside& operator=(const RunsAlongside&) = delete;

    DecodedRows* rows() { return m_thread.joinable() ? &m_rows : nullptr; }

    // The runs of the loaded sheet.
    SheetRuns take(const Surface& sheet) {
        stop();
        if (m_error)
            std::rethrow_exception(m_error);
        if (m_runs)
            return std::move(*m_runs);
        return SheetRuns(sheet, m_cellWidth, m_cellHeight, SheetRuns::Keep::WhenFaster, m_columns);
    }

private:
    void stop() {
        m_rows.end(); // a decoder that told no rows never ended them
        if (m_thread.joinable())
            m_thread.join();
    }

    void findRuns() {
        try {
            const QImage view = m_rows.waitForPicture();
            if (view.isNull())
                return;
            const Surface sheet(view);
            SheetRunsBuilder builder(sheet, m_cellWidth, m_cellHeight, SheetRuns::Keep::WhenFaster,
                                     m_columns);
            for (int needed; (needed = builder.rowsForNextBand()) > 0;) {
                if (!m_rows.waitForRows(needed))
                    return m_rows.stopReading();
                builder.addNextBand(sheet);
            }
            if (!m_rows.waitForRows(view.height()))
                return m_rows.stopReading();
            m_runs = builder.finish(sheet);
        } catch (...) {
            m_error = std::current_exception();
        }
        m_rows.stopReading();
    }

    const int m_cellWidth;
    const int m_cellHeight;
    const int m_columns;
    DecodedRows m_rows;
    std::optional<SheetRuns> m_runs;
    std::exception_ptr m_error;
    std::thread m_thread; // last: it starts once everything it uses is made
};

} // namespace

ReadOpponent readOpponent(const QString& opponentFile, OpponentStamps* stamps) {
    ReadOpponent read;
    if (stamps)
        stamps->dataFile = gameFileStamp(opponentFile);
    namingFailedAllocation(opponentFile, [&] { read.data = readOpponentFile(opponentFile); });
    if (stamps)
        stamps->sheet = sheetStamp(read.data.picturePath);
    namingFailedAllocation(read.data.picturePath, [&] {
        RunsAlongside runs(read.data.width, read.data.height, sheetColumnsDrawn(read.data));
        read.sheet = loadPicture(read.data.picturePath, runs.rows());
        read.runs = runs.take(read.sheet);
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
