// Reads the pack with the game's readers and writes the pictures and films of its opponents.
#include "check/show_pack.h"

#include "assets/built_in.h"
#include "check/show_animation.h"
#include "check/show_sheet.h"
#include "check/webp_animation.h"
#include "fight/fight_overflows.h"
#include "packfiles/catalogue.h"
#include "packfiles/opponent_file.h"
#include "packfiles/pictures.h"
#include "runtime/file_names.h"
#include "runtime/run_time_error.h"

#include <QBuffer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dustmire {

namespace {

// Makes the game's report read as part of a line: "Run-time error N…" becomes "error N…"; a report
// without that opening passes unchanged.
QString describe(const RunTimeError& error) {
    QString text = error.report();
    const QString prefix = QStringLiteral("Run-time error ");
    if (text.startsWith(prefix))
        text = QStringLiteral("error ") + text.mid(prefix.size());
    return text;
}

// The C library gives this text in the locale's encoding, so it is decoded with the local 8-bit
// codec.
QString systemError(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

// A folder descriptor closed when it goes.
class Folder {
public:
    // -1 stands for no descriptor, and the destructor closes only a valid one. Copying is deleted
    // so that each descriptor is closed once.
    explicit Folder(int fd = -1) : m_fd(fd) {}
    ~Folder() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Makes DIR and its missing parents, as `mkdir -p` does.
bool makeFolders(const QByteArray& path) {
    // A folder that already exists counts as made. Only ENOENT, a missing parent, leads to making
    // the parent first and then trying again.
    if (::mkdir(path.constData(), 0777) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    // The search starts at size-2 so a trailing slash is passed over: for "out/a/" it finds the
    // slash at 3 and makes "out". A slash at 0 or none means there is no parent left to make.
    const qsizetype slash = path.lastIndexOf('/', path.size() - 2);
    if (slash <= 0 || !makeFolders(path.left(slash)))
        return false;
    return ::mkdir(path.constData(), 0777) == 0 || errno == EEXIST;
}

// Writes `bytes` as the entry `name` of the folder `dir`. An entry of that name that is a link
// is not followed, nor anything but an ordinary file written into.
QString writeInto(int dir, const QString& name, const QByteArray& bytes) {
    // O_CREAT comes without O_TRUNC, so an existing entry is emptied only after fstat has shown it
    // to be an ordinary file. O_NONBLOCK keeps the open from waiting on a FIFO, which fstat then
    // rejects.
    const QByteArray native = name.toUtf8();
    const int fd = ::openat(dir, native.constData(),
                            O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemError(errno);
    Folder file(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return QStringLiteral("not an ordinary file");
    if (::ftruncate(fd, 0) != 0)
        return systemError(errno);
    // write may take only part of the buffer, so the loop goes on from `done`. A call cut off by a
    // signal (EINTR) is tried again. Success returns an empty string; failure returns the reason.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return systemError(errno);
        }
        done += written;
    }
    return {};
}

// What keeps the opponent from being shown, or empty: the checker reports each in full.
QString unshowable(const OpponentData& data) {
    // The three checks come in order, and the first that holds is the reason given.
    if (data.width <= 0 || data.height <= 0 || data.frames <= 0)
        return QStringLiteral("Width, Height and Frames must be above 0");
    if (!fightOverflows(data).empty())
        return QStringLiteral("its values overflow in the fight");
    return {};
}

// A failed encode gives an empty array, not an error message.
QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// Shows one opponent; returns the report's line.
QString showOpponent(int dir, int record, const QString& name, const QString& dataFile,
                     const FightPictures& arena) {
    // The readers and loadPicture report failure by throwing RunTimeError, and each failure
    // becomes a "not shown" line. The values are checked before the sheet is loaded, so an
    // unshowable opponent's picture is never read.
    const QString shownName = escapeControls(name);
    const QString head = QStringLiteral("record %1 (%2): ").arg(record).arg(shownName);
    OpponentData data;
    Surface sheet;
    try {
        data = readOpponentFile(dataFile);
        const QString why = unshowable(data);
        if (!why.isEmpty())
            return head + QStringLiteral("not shown: ") + why;
        sheet = loadPicture(data.picturePath);
    } catch (const RunTimeError& error) {
        return head + QStringLiteral("not shown: ") + describe(error);
    }
    // No exception but a null surface means the data file named no sheet.
    if (sheet.isNull())
        return head + QStringLiteral("not shown: no sprite sheet is named");

    const QString base = shownFileName(record, name);
    const QString title =
        QStringLiteral("%1. %2 (%3)").arg(record).arg(shownName, escapeControls(dataFile));
    const QString subtitle =
        QStringLiteral("Width %1, Height %2, Speed %3, Frames %4, Health %5; sheet %6, %7 x %8")
            .arg(data.width)
            .arg(data.height)
            .arg(data.speed)
            .arg(data.frames)
            .arg(data.health)
            .arg(escapeControls(data.picturePath))
            .arg(sheet.width())
            .arg(sheet.height());
    // The text is stored in the PNG as a text entry keyed "Dustmire-Grid", giving the grid's
    // origin, its zoom and the cell size, so other tools can find the cells.
    SheetPicture picture = drawSheetPicture(data, sheet, title, subtitle);
    // Where the grid lies, for tools that read the picture.
    picture.image.setText(QStringLiteral("Dustmire-Grid"),
                          QStringLiteral("origin %1 %2 zoom %3 cell %4 %5")
                              .arg(picture.layout.origin.x())
                              .arg(picture.layout.origin.y())
                              .arg(picture.layout.zoom)
                              .arg(data.width)
                              .arg(data.height));
    const QString pngName = base + QStringLiteral(".png");
    const QString pngError = writeInto(dir, pngName, pngBytes(picture.image));
    if (!pngError.isEmpty())
        return head + QStringLiteral("%1 cannot be written: %2").arg(pngName, pngError);
    QString line = head + pngName;

    // filmOpponent needs Speed above 0; at 0 or below only the sheet picture is written.
    if (data.speed <= 0) {
        line += QStringLiteral(", no film: Speed %1, the opponent never walks").arg(data.speed);
    } else {
        const QString webpName = base + QStringLiteral(".webp");
        try {
            // Frames are the arena's size. Each frame the film makes is added as it comes, and
            // finish is given endMs as the film's length; empty bytes mean encoding failed.
            WebpAnimation film(QSize(Fight::arenaWidth, Fight::arenaHeight));
            const FilmSummary summary = filmOpponent(
                data, sheet, arena, [&](const QImage& frame, int ms) { film.add(frame, ms); });
            const QByteArray bytes = film.finish(summary.endMs);
            const QString error = bytes.isEmpty() ? QStringLiteral("the encoder failed")
                                                  : writeInto(dir, webpName, bytes);
            if (!error.isEmpty())
                line += QStringLiteral(", %1 cannot be written: %2").arg(webpName, error);
            else
                line += QStringLiteral(", ") + webpName;
            if (summary.rowsCut)
                line += QStringLiteral(" (hits for the first %1 wound rows)").arg(filmMostHits);
        } catch (const RunTimeError& error) {
            line += QStringLiteral(", no film: the fight stops, ") + describe(error);
        }
    }
    return line + QStringLiteral(": ") + describeMarks(picture.marks);
}

} // namespace

// Letters and digits are kept. Any run of other characters, surrogate halves included, becomes one
// hyphen; hyphens at the start and end are dropped. At most 40 characters are built. Record 3
// named "Mad  Dog!" gives "Mad-Dog-", chopped to "03-Mad-Dog". A name with nothing kept becomes
// "opponent".
QString shownFileName(int record, const QString& name) {
    constexpr int longest = 40;
    QString reduced;
    for (const QChar c : name) {
        if (reduced.size() >= longest)
            break;
        if (c.isLetterOrNumber() && !c.isSurrogate())
            reduced += c;
        else if (!reduced.isEmpty() && !reduced.endsWith(QLatin1Char('-')))
            reduced += QLatin1Char('-');
    }
    while (reduced.endsWith(QLatin1Char('-')))
        reduced.chop(1);
    if (reduced.isEmpty())
        reduced = QStringLiteral("opponent");
    return QStringLiteral("%1-%2").arg(record, 2, 10, QLatin1Char('0')).arg(reduced);
}

// Returns false only when the output folder cannot be made or opened. A pack folder that cannot be
// entered, or an unreadable catalogue, still returns true with a line in `report`.
bool showPack(const QByteArray& folder, const QByteArray& outDir, QStringList& report) {
    if (outDir.isEmpty() || !makeFolders(outDir)) {
        const QString why = outDir.isEmpty() ? QStringLiteral("no name") : systemError(errno);
        report << QStringLiteral("%1: the folder cannot be made: %2")
                      .arg(escapeControls(readableName(outDir)), why);
        return false;
    }
    // Opened before the pack's folder becomes the current one, so a relative DIR is where the
    // user meant it.
    const Folder dir(::open(outDir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd() < 0) {
        const QString why = systemError(errno);
        report << QStringLiteral("%1: the folder cannot be opened: %2")
                      .arg(escapeControls(readableName(outDir)), why);
        return false;
    }
    // The current folder is saved and restored at the end with fchdir. If it cannot be opened, the
    // process stays in the pack folder.
    const Folder saved(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (::chdir(folder.constData()) != 0) {
        report << QStringLiteral("%1: the pack folder cannot be opened")
                      .arg(escapeControls(readableName(folder)));
        return true;
    }
    // The built-in arena and player sheet are loaded once and shared by every opponent's film.
    const FightPictures arena{assets::builtIn(assets::BuiltIn::Arena),
                              assets::builtIn(assets::BuiltIn::PlayerSheet)};
    try {
        const Catalogue catalogue = readCatalogue();
        // `names` is indexed from 0, while `opponentFiles` is indexed by the record number itself.
        for (int record = 1; record <= catalogue.names.size(); ++record)
            report << showOpponent(dir.fd(), record, catalogue.names[record - 1],
                                   catalogue.opponentFiles[static_cast<size_t>(record)], arena);
    } catch (const RunTimeError& error) {
        report << QStringLiteral("nothing shown, the catalogue cannot be read: ") + describe(error);
    }
    if (saved.fd() >= 0) {
        // The result of fchdir is not checked; showPack returns true either way.
        [[maybe_unused]] const int back = ::fchdir(saved.fd());
    }
    return true;
}

} // namespace dustmire
