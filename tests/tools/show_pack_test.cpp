// dustmire-check --show: the sheet pictures carry the fight's grid and mark planted faults, and
// the films are what the fight shows, frame for frame and millisecond for millisecond.
#include "assets/built_in.h"
#include "check/show_animation.h"
#include "check/show_pack.h"
#include "check/show_sheet.h"
#include "packfiles/opponent_file.h"
#include "packfiles/pictures.h"
#include "runtime/cp1251.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <webp/demux.h>

#include <unistd.h>

using namespace dustmire;

namespace {

// One decoded frame, shown from startMs up to but not including endMs.
struct DecodedFrame {
    QImage image;
    int startMs = 0;
    int endMs = 0;
};

// Decodes an animated WebP file into whole frames with their times.
std::vector<DecodedFrame> decodeFilm(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    // WebPData only points into bytes, so bytes must outlive the decoder.
    WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()),
                  static_cast<size_t>(bytes.size())};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    // On a little-endian host, BGRA byte order matches QImage::Format_ARGB32, so the decoder's
    // buffer can be wrapped without swapping channels.
    options.color_mode = MODE_BGRA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    std::vector<DecodedFrame> frames;
    if (decoder == nullptr) {
        ADD_FAILURE() << "no WebP animation: " << path.toStdString();
        return frames;
    }
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    // GetNext gives each frame's end timestamp; each previous end becomes the next start, so the
    // first frame starts at 0 and the frames cover the timeline with no gaps.
    int start = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t* pixels = nullptr;
        int end = 0;
        if (!WebPAnimDecoderGetNext(decoder, &pixels, &end))
            break;
        // The QImage only wraps the decoder's buffer, which libwebp keeps valid only until the
        // next call or deletion; convertToFormat makes the copy that goes into the vector.
        const QImage frame(pixels, static_cast<int>(info.canvas_width),
                           static_cast<int>(info.canvas_height), QImage::Format_ARGB32);
        frames.push_back({frame.convertToFormat(QImage::Format_RGB32), start, end});
        start = end;
    }
    WebPAnimDecoderDelete(decoder);
    return frames;
}

// Finds the frame showing at ms by linear search; returns null when ms is at or after the last
// frame's end.
const DecodedFrame* frameAt(const std::vector<DecodedFrame>& frames, int ms) {
    for (const DecodedFrame& frame : frames)
        if (frame.startMs <= ms && ms < frame.endMs)
            return &frame;
    return nullptr;
}

// Compares red, green and blue only: XOR marks the differing bits and the mask drops alpha, so
// 0xff102030 and 0x00102030 count as equal. The scan-line cast needs both images at 32 bits per
// pixel.
bool sameColours(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (((ra[x] ^ rb[x]) & 0xffffff) != 0)
                return false;
    }
    return true;
}

// Makes the pack folder the current one while it lives, as the game runs in it.
class InFolder {
public:
    // The previous path is read before changing folder, so the destructor can go back to it.
    explicit InFolder(const QString& folder) : m_previous(QDir::currentPath()) {
        EXPECT_TRUE(QDir::setCurrent(folder));
    }
    ~InFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

struct Opponent {
    OpponentData data;
    Surface sheet;
};

// Reads the data file and its picture while the pack folder is current, so the relative names in
// the file resolve against the pack; the old folder returns when the function returns.
Opponent readInPack(const QString& pack, const QString& dataFile) {
    InFolder inside(pack);
    Opponent opponent;
    opponent.data = readOpponentFile(dataFile);
    opponent.sheet = loadPicture(opponent.data.picturePath);
    return opponent;
}

struct GridText {
    QPoint origin;
    int zoom = 0;
};

// Splits the picture's "Dustmire-Grid" text at spaces; fields 1 and 2 give the origin and field 4
// the zoom. Too few fields give a zero grid, which expectGrid's zoom check rejects.
GridText gridOf(const QImage& picture) {
    const QStringList parts = picture.text(QStringLiteral("Dustmire-Grid")).split(QLatin1Char(' '));
    EXPECT_GE(parts.size(), 4);
    if (parts.size() < 4)
        return {};
    return {QPoint(parts[1].toInt(), parts[2].toInt()), parts[4].toInt()};
}

// Checks the grid's lines lie where the fight cuts the sheet, and the sheet's pixels at the zoom.
void expectGrid(const QImage& picture, const Opponent& opponent) {
    const GridText grid = gridOf(picture);
    const OpponentData& data = opponent.data;
    const Surface& sheet = opponent.sheet;
    // The zoom must be the smallest whole factor that makes the sheet at least
    // sheetPictureMinWidth wide; for a 60-pixel sheet and a minimum of 600, zoom 10 passes and 9,
    // at 540, would not.
    ASSERT_GT(grid.zoom, 0);
    EXPECT_GE(sheet.width() * grid.zoom, sheetPictureMinWidth);
    EXPECT_LT(sheet.width() * (grid.zoom - 1), sheetPictureMinWidth);
    // The row count comes from sheetGrid and the column count from the data's frame count; bottom
    // and right are the far lines of the grid.
    const SheetGrid cut = sheetGrid(data, sheet);
    const int cellW = data.width * grid.zoom;
    const int cellH = data.height * grid.zoom;
    const int bottom = grid.origin.y() + cut.rows() * cellH;
    const int right = grid.origin.x() + data.frames * cellW;
    // A line pixel may be in mark colour as well as grid colour, since a mark can lie over a line.
    const auto isLine = [](QRgb c) { return c == gridColour || c == markColour; };
    for (int column = 0; column <= data.frames; ++column) {
        const int x = grid.origin.x() + column * cellW;
        // Every third pixel down each column line, from the origin to bottom inclusive, must be a
        // line colour; the ASSERT stops at the first gap.
        for (int y = grid.origin.y(); y <= bottom; y += 3)
            ASSERT_TRUE(isLine(picture.pixel(x, y))) << "column line " << column << " at y " << y;
        // The middle of each cell is no line.
        if (column < data.frames) {
            // Counts grid-coloured pixels down the middle of the cell; there must be fewer than
            // the column's height, so the middle is not a full line.
            int lineLike = 0;
            for (int y = grid.origin.y(); y <= bottom; ++y)
                lineLike += picture.pixel(x + cellW / 2, y) == gridColour;
            EXPECT_LT(lineLike, bottom - grid.origin.y()) << "column " << column;
        }
    }
    for (int row = 0; row <= cut.rows(); ++row) {
        const int y = grid.origin.y() + row * cellH;
        for (int x = grid.origin.x(); x <= right; x += 3)
            ASSERT_TRUE(isLine(picture.pixel(x, y))) << "row line " << row << " at x " << x;
    }
    // A drawn pixel away from the lines shows in its zoom x zoom square.
    int compared = 0;
    // Samples the sheet on a 5 by 7 step, up to 200 pixels, skipping black and near-black pixels
    // and any within two pixels of a cell edge, where lines or marks may cover the zoomed square.
    for (int sy = 1; sy < sheet.height() && compared < 200; sy += 7) {
        for (int sx = 1; sx < sheet.width() && compared < 200; sx += 5) {
            const QRgb pixel = sheet.pixel(sx, sy);
            if ((pixel & 0xffffff) == 0 || isNearBlack(pixel) || sx % data.width < 2 ||
                sy % data.height < 2 || sx % data.width > data.width - 3 ||
                sy % data.height > data.height - 3)
                continue;
            const QPoint at = grid.origin + QPoint(sx, sy) * grid.zoom;
            // Reads the bottom-right pixel of the zoomed square: at zoom 3, sheet pixel (6, 8)
            // covers origin + (18, 24) to (20, 26) and is read at (20, 26).
            EXPECT_EQ(picture.pixel(at + QPoint(grid.zoom - 1, grid.zoom - 1)) & 0xffffff,
                      pixel & 0xffffff);
            ++compared;
        }
    }
    // At least 21 comparisons are needed, so a sample that finds almost no drawn pixels fails
    // instead of passing with nothing checked.
    EXPECT_GT(compared, 20);
}

// Plays the walk on the fight engine and compares each tick's arena with the film's frame.
void expectWalkFilmed(const std::vector<DecodedFrame>& film, const Opponent& opponent) {
    // The sound and message sinks do nothing; the fight runs on the built-in arena and player
    // sheet.
    GameState game;
    FilmRandom random;
    struct : Sound {
        void play(const QString&) override {}
    } sound;
    struct : Messages {
        void showMessage() override {}
    } messages;
    Fight fight(
        game, random, sound, messages,
        {assets::builtIn(assets::BuiltIn::Arena), assets::builtIn(assets::BuiltIn::PlayerSheet)});
    fight.setUp(opponent.data, opponent.sheet);
    // Picks filmWeapon and starts the fight, so the engine plays the same scene whose walk the
    // film is compared with.
    fight.imgGun_Click(filmWeapon);
    fight.lblStart_Click();
    const int speed = opponent.data.speed;
    int ticks = 0;
    for (;;) {
        // Tick n is looked up at n times the opponent's speed in milliseconds; at speed 30, tick 4
        // is at 120 ms.
        const DecodedFrame* frame = frameAt(film, ticks * speed);
        ASSERT_NE(frame, nullptr) << "no frame at tick " << ticks;
        ASSERT_TRUE(sameColours(frame->image, fight.arena().image())) << "tick " << ticks;
        // The frame of the tick that reaches tmrAlien == 0 is compared before the loop ends.
        if (fight.state().tmrAlien == 0)
            break;
        fight.tmrAlien_Timer();
        ++ticks;
    }
    EXPECT_GT(ticks, 140);
    // The end of the walk stays until the hits begin, then the film goes on.
    const DecodedFrame* last = frameAt(film, ticks * speed);
    ASSERT_NE(last, nullptr);
    EXPECT_GE(last->endMs, ticks * speed + filmPauseMs);
    EXPECT_GT(film.back().endMs, last->endMs);
}

class ShowPack : public ::testing::Test {
protected:
    // Each test gets a fresh temporary root, with pictures written to out/pictures under it.
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        root = QDir(m_root.path());
        out = root.filePath(QStringLiteral("out/pictures"));
    }
    // Paths go to showPack in the local 8-bit file encoding; it must return true even for a pack
    // with faults, and its report lines are returned.
    QStringList show(const QString& pack) {
        QStringList report;
        EXPECT_TRUE(showPack(QFile::encodeName(pack), QFile::encodeName(out), report));
        return report;
    }
    // Writes under root and replaces any file already there; the folders must exist already.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
    }

    QTemporaryDir m_root;
    QDir root;
    QString out;
};

TEST_F(ShowPack, BundledPackGridsAndWalksAreTheFights) {
    // The bundled pack is the data folder under DUSTMIRE_SOURCE_DIR, which the shared main sets
    // when it is unset and a built-in source path is compiled in.
    const QString pack =
        QString::fromUtf8(qgetenv("DUSTMIRE_SOURCE_DIR")) + QStringLiteral("/data");
    const QStringList report = show(pack);
    // One report line per opponent.
    ASSERT_EQ(report.size(), 3) << report.join(QLatin1Char('\n')).toStdString();
    const struct {
        const char* base;
        const char* dataFile;
    } opponents[] = {{"01-Зубастик", "zubastik.txt"},
                     {"02-Чужой", "alien.txt"},
                     {"03-Мутант-ногоед", "mutant.txt"}};
    for (const auto& expected : opponents) {
        SCOPED_TRACE(expected.base);
        // Each output name is the record number, a dash and the catalogue name, with a .png sheet
        // and a .webp film.
        const QString base = QDir(out).filePath(QString::fromUtf8(expected.base));
        const Opponent opponent = readInPack(pack, QString::fromUtf8(expected.dataFile));
        QImage picture(base + QStringLiteral(".png"));
        ASSERT_FALSE(picture.isNull());
        expectGrid(picture.convertToFormat(QImage::Format_RGB32), opponent);
        const auto film = decodeFilm(base + QStringLiteral(".webp"));
        ASSERT_FALSE(film.empty());
        expectWalkFilmed(film, opponent);
    }
    // Six files: a sheet and a film for each of the three opponents.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 6);
}

// A broken opponent with one of each fault, and a sound one whose rows have their own colours.
constexpr int cellW = 20, cellH = 24;
// Each sheet row gets its own colour, so a film frame shows which row it was drawn from.
const QRgb rowColours[] = {qRgb(200, 60, 60), qRgb(60, 200, 60), qRgb(60, 60, 220),
                           qRgb(220, 200, 40)};

QImage brokenSheet() {
    // Three columns of the four the fight reads, two rows of the three it needs.
    QImage sheet(3 * cellW, 2 * cellH, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    // Fills each cell except (2, 0) with its row's colour inside a 4-pixel black border.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            if (!(row == 0 && column == 2)) // cell (2, 0) stays empty
                for (int y = 4; y < cellH - 4; ++y)
                    for (int x = 4; x < cellW - 4; ++x)
                        sheet.setPixel(column * cellW + x, row * cellH + y, rowColours[row]);
    // Cell (0, 0): the figure reaches the left edge.
    for (int y = 8; y < 12; ++y)
        for (int x = 0; x < 4; ++x)
            sheet.setPixel(x, y, rowColours[0]);
    // Cell (1, 0): six near-black pixels beside the figure.
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 4; ++x)
            sheet.setPixel(cellW + x, y, qRgb(5, 4, 6));
    return sheet;
}

// Four rows of three cells, each filled in its row's colour inside a 3-pixel border; rows 1 to 3
// are the ones the film test looks for after the walk.
QImage rowsSheet() {
    QImage sheet(3 * cellW, 4 * cellH, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (x % cellW >= 3 && x % cellW < cellW - 3 && y % cellH >= 3 && y % cellH < cellH - 3)
                sheet.setPixel(x, y, rowColours[y / cellH]);
    return sheet;
}

// Writes a data file in CP1251 with CRLF line ends; the cell size is always cellW by cellH, and
// the picture name is passed as Latin-1.
QByteArray opponentFile(int frames, int health, int speed, const char* picture) {
    return encodeCp1251(QStringLiteral("Width    =%1\r\nHeight   =%2\r\nSpeed    =%3\r\n"
                                       "Frames   =%4\r\nHealth   =%5\r\nPicture  =%6\r\n")
                            .arg(cellW)
                            .arg(cellH)
                            .arg(speed)
                            .arg(frames)
                            .arg(health)
                            .arg(QLatin1String(picture)));
}

class BrokenPack : public ShowPack {
protected:
    // The catalogue holds two records; the second name, "../Ryady/x" in Cyrillic, contains path
    // characters so the tests can check where its files are written.
    void SetUp() override {
        ShowPack::SetUp();
        pack = root.filePath(QStringLiteral("pack"));
        ASSERT_TRUE(root.mkpath(QStringLiteral("pack/monsters")));
        writeFile(
            QStringLiteral("pack/Vop_main.ini"),
            encodeCp1251(QStringLiteral("Сломанный,broken.txt\r\n\"../Ряды/x\",rows.txt\r\n")));
        // broken.txt asks for four frames from a sheet with only three columns and two rows.
        writeFile(QStringLiteral("pack/broken.txt"),
                  opponentFile(4, 30, 40, "monsters\\broken.png"));
        writeFile(QStringLiteral("pack/rows.txt"), opponentFile(3, 40, 30, "monsters\\rows.png"));
        ASSERT_TRUE(brokenSheet().save(root.filePath(QStringLiteral("pack/monsters/broken.png"))));
        ASSERT_TRUE(rowsSheet().save(root.filePath(QStringLiteral("pack/monsters/rows.png"))));
    }
    QString pack;
};

TEST_F(BrokenPack, PlantedFaultsAreMarked) {
    const QStringList report = show(pack);
    // One line per record: the first counts each planted fault and the second reports no marks.
    ASSERT_EQ(report.size(), 2);
    const QString& line = report[0];
    for (const char* said :
         {"1 cell touches its edge", "2 cells lie outside the sheet", "1 wound row is missing",
          "1 empty cell", "6 near-black pixels in 1 cell"})
        EXPECT_TRUE(line.contains(QLatin1String(said))) << said << " in " << line.toStdString();
    EXPECT_TRUE(report[1].contains(QLatin1String("no marks"))) << report[1].toStdString();

    const QImage picture = QImage(QDir(out).filePath(QStringLiteral("01-Сломанный.png")))
                               .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    const GridText grid = gridOf(picture);
    const int z = grid.zoom;
    // The zoom is sheetPictureMinWidth divided by the sheet's 60-pixel width, rounded up by adding
    // 59 before dividing.
    ASSERT_EQ(z, (sheetPictureMinWidth + 3 * cellW - 1) / (3 * cellW));
    const QPoint o = grid.origin;
    // Reads the centre of the zoomed square for sheet pixel (sx, sy).
    const auto at = [&](int sx, int sy) {
        return picture.pixel(o + QPoint(sx, sy) * z + QPoint(z / 2, z / 2));
    };
    // The touching figure: a bar over the cell's left line, not over the others'.
    for (int y = 0; y < cellH * z; y += 5) {
        EXPECT_EQ(picture.pixel(o.x() - 1, o.y() + y), markColour);
        EXPECT_EQ(picture.pixel(o.x() + 1, o.y() + y), markColour);
    }
    EXPECT_EQ(picture.pixel(o.x() + cellW * z, o.y() + cellH * z + 5), gridColour);
    // The near-black pixels, and a drawn pixel beside them as it is.
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 4; ++x)
            EXPECT_EQ(at(cellW + x, y), markColour) << x << "," << y;
    EXPECT_EQ(at(cellW + 10, 10), rowColours[0]);
    // The empty cell: its diagonals.
    int crossed = 0;
    // At each step across cell (2, 0), a mark pixel must lie within 3 pixels of the diagonal y = i
    // * cellH / cellW; all steps except 4 at each end must count.
    for (int i = 4; i < cellW * z - 4; ++i) {
        bool near = false;
        for (int d = -3; d <= 3; ++d)
            near |= picture.pixel(o.x() + 2 * cellW * z + i, o.y() + (i * cellH) / cellW + d) ==
                    markColour;
        crossed += near;
    }
    EXPECT_EQ(crossed, cellW * z - 8);
    // Column 3 and row 2 lie outside the sheet: hatched.
    for (const QPoint cell : {QPoint(3, 0), QPoint(3, 1), QPoint(0, 2), QPoint(2, 2)}) {
        int marked = 0, ground = 0;
        for (int y = 2; y < cellH * z - 2; ++y)
            for (int x = 2; x < cellW * z - 2; ++x) {
                const QRgb c = picture.pixel(o.x() + cell.x() * cellW * z + x,
                                             o.y() + cell.y() * cellH * z + y);
                marked += c == markColour;
                ground += c != markColour;
            }
        EXPECT_GT(marked, 20) << cell.x() << "," << cell.y();
        EXPECT_GT(ground, marked) << cell.x() << "," << cell.y();
    }
    // A sound cell carries no mark.
    for (int y = 2; y < cellH * z - 2; ++y)
        for (int x = 2; x < cellW * z - 2; ++x)
            ASSERT_NE(picture.pixel(o.x() + cellW * z + x, o.y() + cellH * z + y), markColour);
}

TEST_F(BrokenPack, FilmShowsEveryWoundRowInTheFightsTime) {
    show(pack);
    // The name from the catalogue cannot lead out of DIR: only letters, digits and dashes.
    const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
    // Sorted by name, there are two files per record, and out holds only the pictures folder, so
    // no file was written above it through the name.
    EXPECT_EQ(written,
              (QStringList{QStringLiteral("01-Сломанный.png"), QStringLiteral("01-Сломанный.webp"),
                           QStringLiteral("02-Ряды-x.png"), QStringLiteral("02-Ряды-x.webp")}));
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("out")))
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("pictures")});

    const auto film = decodeFilm(QDir(out).filePath(QStringLiteral("02-Ряды-x.webp")));
    ASSERT_FALSE(film.empty());
    expectWalkFilmed(film, readInPack(pack, QStringLiteral("rows.txt")));
    // After the walk: the first frame showing each wound row's colour. A hit draws the frame
    // prepared before it, then the hit's row from the knock-back's second tick, 100 ms in.
    std::vector<int> firstSeen(4, -1);
    // The walk ends where the first frame held for at least filmPauseMs ends; -1 when no frame
    // pauses, which the next assertion rejects.
    const int walkEnd = [&] {
        for (const DecodedFrame& frame : film)
            if (frame.endMs - frame.startMs >= filmPauseMs)
                return frame.endMs;
        return -1;
    }();
    ASSERT_GT(walkEnd, 0);
    std::vector<int> starts;
    // For each frame from walkEnd on, records its start time and the first start at which each
    // wound row's colour appears, scanning every second line.
    for (const DecodedFrame& frame : film) {
        if (frame.startMs < walkEnd)
            continue;
        starts.push_back(frame.startMs);
        for (int row = 1; row < 4; ++row) {
            if (firstSeen[row] >= 0)
                continue;
            bool seen = false;
            for (int y = 0; y < frame.image.height() && !seen; y += 2)
                for (int x = 0; x < frame.image.width() && !seen; ++x)
                    seen = (frame.image.pixel(x, y) & 0xffffff) == (rowColours[row] & 0xffffff);
            if (seen)
                firstSeen[row] = frame.startMs;
        }
    }
    // If walkEnd were 5000 ms, row 1 must first appear at 5100 ms, and rows 2 and 3 each
    // filmHitSpacingMs after the row before.
    ASSERT_EQ(firstSeen[1], walkEnd + 100);
    EXPECT_EQ(firstSeen[2], firstSeen[1] + filmHitSpacingMs);
    EXPECT_EQ(firstSeen[3], firstSeen[2] + filmHitSpacingMs);
    // The knock-back's five ticks, 50 ms apart, start a frame each (the walk at 30 ms and the
    // player's shot at 100 ms between them).
    for (int tick = 0; tick <= 5; ++tick)
        EXPECT_NE(std::find(starts.begin(), starts.end(), walkEnd + 50 * tick), starts.end())
            << tick;
}

// A slow opponent is pushed back by every hit and hardly walks between them: the film starts the
// scene again before it leaves the arena, so every frame of the hits shows it.
TEST_F(BrokenPack, SlowOpponentStaysInSightThroughTheHits) {
    // Health 300 and speed 1000 make the opponent take many hits and barely move between them.
    writeFile(QStringLiteral("pack/rows.txt"), opponentFile(3, 300, 1000, "monsters\\rows.png"));
    show(pack);
    const auto film = decodeFilm(QDir(out).filePath(QStringLiteral("02-Ряды-x.webp")));
    ASSERT_FALSE(film.empty());
    int hitFrames = 0;
    bool afterWalk = false;
    for (const DecodedFrame& frame : film) {
        // Frames up to and including the first pause belong to the walk; each later frame must
        // show one of the row colours.
        if (!afterWalk) {
            afterWalk = frame.endMs - frame.startMs >= filmPauseMs;
            continue;
        }
        ++hitFrames;
        bool seen = false;
        for (int y = 0; y < frame.image.height() && !seen; y += 2)
            for (int x = 0; x < frame.image.width() && !seen; ++x)
                for (const QRgb colour : rowColours)
                    seen |= (frame.image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
        EXPECT_TRUE(seen) << "no opponent in the frame at " << frame.startMs << " ms";
    }
    // 25 hits (health 300 reaches row 25), five knock-back ticks each.
    EXPECT_GE(hitFrames, 25 * 5);
}

TEST_F(BrokenPack, LinksInDirAreNotFollowed) {
    // Makes the output folder first so a link can be planted at the first record's picture name,
    // pointing to a file outside it.
    ASSERT_TRUE(QDir().mkpath(out));
    const QString outside = root.filePath(QStringLiteral("outside.png"));
    writeFile(QStringLiteral("outside.png"), "keep");
    ASSERT_EQ(
        ::symlink(
            QFile::encodeName(outside).constData(),
            QFile::encodeName(QDir(out).filePath(QStringLiteral("01-Сломанный.png"))).constData()),
        0);
    // The picture cannot be written through the link, the outside file keeps its bytes, and the
    // second record is still written.
    const QStringList report = show(pack);
    ASSERT_EQ(report.size(), 2);
    EXPECT_TRUE(report[0].contains(QLatin1String("cannot be written"))) << report[0].toStdString();
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    EXPECT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("02-Ряды-x.png"))));
}

TEST_F(ShowPack, HugeGridStaysWithinThePictureBound) {
    // A 2 by 2 white sheet with 1-pixel cells and 30000 frames; the sheet picture must still stay
    // within twice sheetPictureMostPixels.
    const QString pack = root.filePath(QStringLiteral("huge"));
    ASSERT_TRUE(root.mkpath(QStringLiteral("huge")));
    writeFile(QStringLiteral("huge/Vop_main.ini"), "Huge,huge.txt\r\n");
    writeFile(QStringLiteral("huge/huge.txt"),
              "Width    =1\r\nHeight   =1\r\nSpeed    =1\r\nFrames   =30000\r\n"
              "Health   =32000\r\nPicture  =tiny.png\r\n");
    QImage tiny(2, 2, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    ASSERT_TRUE(tiny.save(root.filePath(QStringLiteral("huge/tiny.png"))));
    const QStringList report = show(pack);
    ASSERT_EQ(report.size(), 1);
    const QImage picture(QDir(out).filePath(QStringLiteral("01-Huge.png")));
    ASSERT_FALSE(picture.isNull()) << report[0].toStdString();
    EXPECT_LE(qint64(picture.width()) * picture.height(), sheetPictureMostPixels * 2);
    // Cells of one pixel get a line every few cells, not a picture all grid.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    qint64 lines = 0;
    // Samples every third pixel; fewer than a third of the samples may be grid colour.
    for (int y = 0; y < rgb.height(); y += 3)
        for (int x = 0; x < rgb.width(); x += 3)
            lines += rgb.pixel(x, y) == gridColour;
    EXPECT_LT(lines, qint64(rgb.width() / 3) * (rgb.height() / 3) / 3);
    // The report still names the film.
    EXPECT_TRUE(report[0].contains(QLatin1String("01-Huge.webp"))) << report[0].toStdString();
}

// The command line: --show DIR before or after the pack's folder; a DIR that cannot be a folder
// ends the checker with status 2 and writes nothing.
TEST_F(BrokenPack, CommandLineWritesIntoDir) {
    // Runs the built checker from DUSTMIRE_BIN_DIR with root as the working folder, waits up to
    // two minutes, and returns the exit code and standard output.
    const QString checker =
        qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/dustmire-check");
    const auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(root.path());
        process.start(checker, arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        return std::make_pair(process.exitCode(),
                              QString::fromUtf8(process.readAllStandardOutput()));
    };
    const auto [status, output] =
        run({QStringLiteral("pack"), QStringLiteral("--show"), QStringLiteral("seen")});
    EXPECT_EQ(status, 1) << output.toStdString(); // the pack has problems
    EXPECT_TRUE(output.contains(QStringLiteral("shown: record 2 (../Ряды/x): 02-Ряды-x.png")))
        << output.toStdString();
    // Four files appear in "seen", the DIR named after --show and made under root.
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("seen"))).entryList(QDir::Files).size(), 4);

    // "plain" is a file, so "plain/under" cannot become a folder, and the checker must exit with
    // status 2 and say so.
    writeFile(QStringLiteral("plain"), "a file");
    const auto [refused, said] =
        run({QStringLiteral("--show"), QStringLiteral("plain/under"), QStringLiteral("pack")});
    EXPECT_EQ(refused, 2) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("cannot be made"))) << said.toStdString();
}

} // namespace
