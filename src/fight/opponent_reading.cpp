// Reading the opponent's file and sheet on a worker thread.
#include "fight/opponent_reading.h"

#include "packfiles/pictures.h"
#include "runtime/run_time_error.h"

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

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
    // Runs `handler` with the sheet's size when its decoder settles, once the runs' builder is
    // made (which takes all the memory the runs need): from then on neither the sheet nor its
    // runs can fail. Not run when the builder cannot be made; the reading then ends with that.
    void whenSettled(std::function<void(QSize)> handler, std::function<void()> betweenRows) {
        m_rows.betweenRows(std::move(betweenRows));
        m_rows.whenSettled([this, handler = std::move(handler)] {
            std::unique_lock lock(m_mutex);
            m_builderChanged.wait(lock, [this] { return m_builder != Builder::Awaited; });
            if (m_builder != Builder::Made)
                return;
            const QSize size = m_sheetSize;
            lock.unlock();
            handler(size);
        });
    }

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

    enum class Builder { Awaited, Made, NotMade };

    void tellBuilder(Builder builder, QSize sheetSize = {}) {
        const std::lock_guard lock(m_mutex);
        if (m_builder != Builder::Awaited)
            return;
        m_builder = builder;
        m_sheetSize = sheetSize;
        m_builderChanged.notify_all();
    }

    void findRuns() {
        try {
            findRunsAsRowsCome();
        } catch (...) {
            m_error = std::current_exception();
        }
        tellBuilder(Builder::NotMade); // unless it was made
        m_rows.stopReading();
    }

    void findRunsAsRowsCome() {
        const QImage view = m_rows.waitForPicture();
        if (view.isNull())
            return;
        const Surface sheet(view);
        SheetRunsBuilder builder(sheet, m_cellWidth, m_cellHeight, SheetRuns::Keep::WhenFaster,
                                 m_columns);
        tellBuilder(Builder::Made, sheet.size());
        for (int needed; (needed = builder.rowsForNextBand()) > 0;) {
            if (!m_rows.waitForRows(needed))
                return;
            builder.addNextBand(sheet);
        }
        if (!m_rows.waitForRows(view.height()))
            return;
        m_runs = builder.finish(sheet);
    }

    const int m_cellWidth;
    const int m_cellHeight;
    const int m_columns;
    DecodedRows m_rows;
    std::optional<SheetRuns> m_runs;
    std::exception_ptr m_error;
    std::mutex m_mutex;
    std::condition_variable m_builderChanged;
    Builder m_builder = Builder::Awaited;
    QSize m_sheetSize;
    std::thread m_thread; // last: it starts once everything it uses is made
};

} // namespace

// Held from a reading's start (for the choice) or its take (read ahead); once settled, the reading
// waits between the sheet's rows while it is held.
struct SheetHold::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> held{false};

    void hold() { held.store(true); }
    void letGo() {
        const std::lock_guard lock(mutex);
        held.store(false);
        changed.notify_all();
    }
    // Between two rows: one look at the flag while not held.
    void waitWhileHeld() {
        if (!held.load())
            return;
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !held.load(); });
    }
};

SheetHold& SheetHold::operator=(SheetHold&& other) noexcept {
    if (this != &other) {
        letGo();
        m_state = std::move(other.m_state);
    }
    return *this;
}

void SheetHold::hold() {
    if (m_state)
        m_state->hold();
}

void SheetHold::letGo() {
    if (m_state)
        std::exchange(m_state, nullptr)->letGo();
}

ReadOpponent readOpponent(const QString& opponentFile, OpponentStamps* stamps,
                          const SettledHooks& hooks) {
    ReadOpponent read;
    if (stamps)
        stamps->dataFile = gameFileStamp(opponentFile);
    namingFailedAllocation(opponentFile, [&] { read.data = readOpponentFile(opponentFile); });
    if (stamps)
        stamps->sheet = sheetStamp(read.data.picturePath);
    namingFailedAllocation(read.data.picturePath, [&] {
        RunsAlongside runs(read.data.width, read.data.height, sheetColumnsDrawn(read.data));
        if (hooks.settled)
            runs.whenSettled([&](QSize sheetSize) { hooks.settled(read.data, sheetSize); },
                             hooks.betweenRows);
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
    auto whole = std::make_shared<std::promise<ReadOpponent>>();
    auto settled = std::make_shared<std::promise<Settled>>();
    OpponentReading reading;
    reading.m_file = opponentFile;
    reading.m_ahead = ahead;
    reading.m_result = whole->get_future();
    reading.m_settled = settled->get_future();
    reading.m_finished = std::make_shared<std::atomic<bool>>(false);
    const auto hold = std::make_shared<SheetHold::State>();
    reading.m_hold = SheetHold(hold);
    if (!ahead)
        reading.m_hold.hold();
    QThreadPool::globalInstance()->start(
        [whole, settled, opponentFile, ahead, finished = reading.m_finished, hold] {
            OpponentStamps stamps;
            bool told = false;
            try {
                const SettledHooks hooks{[&](const OpponentData& data, QSize sheetSize) {
                                             settled->set_value({data, sheetSize, stamps});
                                             told = true;
                                         },
                                         [&hold] { hold->waitWhileHeld(); }};
                ReadOpponent read = readOpponent(opponentFile, ahead ? &stamps : nullptr, hooks);
                read.stamps = stamps;
                if (!told)
                    settled->set_value({read.data, read.sheet.size(), stamps});
                whole->set_value(std::move(read));
            } catch (...) {
                if (!told)
                    settled->set_exception(std::current_exception());
                whole->set_exception(std::current_exception());
            }
            finished->store(true);
        });
    return reading;
}

bool OpponentReading::isRunning() const {
    return m_result.valid() && m_finished && !m_finished->load();
}

SettledOpponent OpponentReading::takeSettled() {
    const auto readAgain = [this] {
        ReadOpponent read = readOpponent(m_file);
        SettledOpponent now{read.data, read.sheet.size(), {}, {}};
        std::promise<ReadOpponent> done;
        now.whole = done.get_future();
        done.set_value(std::move(read));
        return now;
    };
    // Held from now on: the rows it has not made yet wait for the window.
    m_hold.hold();
    SheetHold hold = std::move(m_hold);
    Settled settled;
    try {
        settled = m_settled.get();
    } catch (...) {
        if (!m_ahead)
            throw;
        return readAgain(); // a failure read ahead is never served: the file may be fixed since
    }
    // Read before the choice: served only while its files are still the ones it read.
    if (m_ahead && OpponentStamps{gameFileStamp(m_file), sheetStamp(settled.data.picturePath)} !=
                       settled.stamps)
        return readAgain();
    return {std::move(settled.data), settled.sheetSize, std::move(m_result), std::move(hold)};
}

ReadOpponent OpponentReading::take() {
    SettledOpponent settled = takeSettled();
    settled.hold.letGo();
    return settled.whole.get();
}

} // namespace dustmire
