// The sheet's runs, found beside the decoding of a PNG sheet as its rows are made, are the runs
// of the finished sheet, and a sheet damaged below its first bands is still its file's error. A
// reading taken as soon as it can no longer fail gives the same sheet and runs once let go.
#include "fight/opponent_reading.h"
#include "fight_fixture.h"
#include "packfiles/png_writers.h"
#include "runtime/run_time_error.h"
#include "temp_folder.h"

#include <QBuffer>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

namespace dustmire::test {
namespace {

using dustmire::testing::TempCurrentFolder;

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray dataFile(int width, int height, const char* picture) {
    return QByteArray("Width    =") + QByteArray::number(width) +
           "\r\nHeight   =" + QByteArray::number(height) +
           "\r\nSpeed    =60\r\nFrames   =4\r\nHealth   =150\r\n" + "Picture  =" + picture + "\r\n";
}

// A cell's runs as words: each row's headers and pixels up to its end.
std::vector<quint32> wordsOf(const CellRuns* cell) {
    std::vector<quint32> words;
    if (cell == nullptr)
        return words;
    for (int y = 0; y < cell->height; ++y)
        for (const quint32* p = cell->stream + cell->rowAt[y];; ++p) {
            words.push_back(*p);
            if ((*p >> 16) == 0)
                break;
            for (quint32 i = 0; i < (*p >> 16); ++i)
                words.push_back(*++p);
        }
    return words;
}

// Cells of figures on black, as a creature stands on a sheet: a body and two legs, each cell's
// of its own colours.
QImage figureSheet(int columns, int rows) {
    QImage sheet(120 * columns, 110 * rows, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int x = 120 * c, y = 110 * r;
            const QRgb colour = qRgb(40 + 50 * c, 30 + 6 * r, 200);
            for (int j = 10; j < 100; ++j)
                for (int i = 0; i < 120; ++i) {
                    const bool body = j < 70 && i >= 35 + (j % 7) && i < 80 - (j % 5);
                    const bool legs = j >= 70 && ((i >= 40 && i < 52) || (i >= 66 && i < 78));
                    if (body || legs)
                        sheet.setPixel(x + i, y + j, colour + quint32(i % 3));
                }
        }
    return sheet;
}

TEST(SheetRunsAlongside, AreTheRunsOfTheFinishedSheetForEveryKind) {
    TempCurrentFolder folder;
    const QImage sheet = figureSheet(4, 13);
    for (const char* kind : {"png", "bmp"}) {
        SCOPED_TRACE(kind);
        const QByteArray name = QByteArray("monsters/beast.") + kind;
        folder.write(name, encoded(sheet, kind));
        folder.write("beast.txt", dataFile(120, 110, ("monsters\\beast." + QByteArray(kind))));
        const ReadOpponent read = readOpponent(QStringLiteral("beast.txt"));
        const SheetRuns expected(read.sheet, 120, 110, SheetRuns::Keep::WhenFaster, 4);
        ASSERT_EQ(read.runs.columns(), expected.columns());
        ASSERT_EQ(read.runs.rows(), expected.rows());
        int kept = 0;
        for (int r = 0; r < expected.rows(); ++r)
            for (int c = 0; c < expected.columns(); ++c) {
                EXPECT_EQ(wordsOf(read.runs.cell(c, r)), wordsOf(expected.cell(c, r)))
                    << "cell " << c << ", " << r;
                kept += expected.cell(c, r) != nullptr;
            }
        EXPECT_GT(kept, 0); // the sheet's figures keep runs: the comparison compares something
    }
}

// The sheet as a PNG of unfiltered rows, the row `badRow` (if any) with a filter no PNG has.
QByteArray pngWithFilters(const QImage& sheet, int badRow = -1) {
    QByteArray rows;
    for (int y = 0; y < sheet.height(); ++y) {
        rows += char(y == badRow ? 7 : 0);
        for (int x = 0; x < sheet.width(); ++x) {
            const QRgb pixel = sheet.pixel(x, y);
            rows += char(qRed(pixel)), rows += char(qGreen(pixel)), rows += char(qBlue(pixel));
        }
    }
    QByteArray header = testing::bigEndian32(quint32(sheet.width())) +
                        testing::bigEndian32(quint32(sheet.height()));
    header += char(8), header += char(2), header += QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + testing::pngChunk("IHDR", header) +
           testing::pngChunk("IDAT", qCompress(rows).mid(4)) + testing::pngChunk("IEND", {});
}

void expectError481NamingTheSheet(const RunTimeError& error) {
    EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
    EXPECT_EQ(error.place().file, QStringLiteral("monsters\\beast.png"));
}

// Rows past the first bands with a filter no PNG has.
TEST(SheetRunsAlongside, ASheetDamagedBelowItsFirstBandsIsItsFilesError) {
    TempCurrentFolder folder;
    folder.write("monsters/beast.png", pngWithFilters(figureSheet(4, 13), 1200));
    folder.write("beast.txt", dataFile(120, 110, "monsters\\beast.png"));
    try {
        readOpponent(QStringLiteral("beast.txt"));
        ADD_FAILURE() << "the damaged sheet was read";
    } catch (const RunTimeError& error) {
        expectError481NamingTheSheet(error);
    }
}

// A reading taken as soon as it can no longer fail gives the opponent's data and its sheet's
// size; the sheet is finished once the hold is let go, the very sheet and runs read whole.
TEST(SettledReading, GivesTheDataAtOnceAndTheSheetOnceLetGo) {
    TempCurrentFolder folder;
    folder.write("monsters/beast.png", encoded(figureSheet(4, 30), "png"));
    folder.write("beast.txt", dataFile(120, 110, "monsters\\beast.png"));
    const ReadOpponent expected = readOpponent(QStringLiteral("beast.txt"));
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "read ahead" : "read when chosen");
        OpponentReading reading = ahead ? OpponentReading::startAhead(QStringLiteral("beast.txt"))
                                        : OpponentReading::start(QStringLiteral("beast.txt"));
        SettledOpponent settled = reading.takeSettled();
        EXPECT_EQ(settled.data.width, 120);
        EXPECT_EQ(settled.data.frames, 4);
        EXPECT_EQ(settled.sheetSize, QSize(480, 3300));
        // Held from the take, which came long before 4.7 MB of pixel data could be inflated.
        EXPECT_EQ(settled.whole.wait_for(std::chrono::milliseconds(200)),
                  std::future_status::timeout);
        settled.hold.letGo();
        const ReadOpponent read = settled.whole.get();
        EXPECT_EQ(read.sheet.image(), expected.sheet.image());
        int kept = 0;
        for (int r = 0; r < expected.runs.rows(); ++r)
            for (int c = 0; c < expected.runs.columns(); ++c) {
                EXPECT_EQ(wordsOf(read.runs.cell(c, r)), wordsOf(expected.runs.cell(c, r)));
                kept += expected.runs.cell(c, r) != nullptr;
            }
        EXPECT_GT(kept, 0);
    }
}

// Dropped while held (the fight window closed before the sheet was needed), the reading goes
// on to its end instead of keeping a worker.
TEST(SettledReading, DroppedLetsTheReadingEnd) {
    TempCurrentFolder folder;
    folder.write("monsters/beast.png", encoded(figureSheet(4, 30), "png"));
    folder.write("beast.txt", dataFile(120, 110, "monsters\\beast.png"));
    {
        OpponentReading reading = OpponentReading::start(QStringLiteral("beast.txt"));
        const SettledOpponent settled = reading.takeSettled();
        EXPECT_EQ(settled.sheetSize, QSize(480, 3300));
    }
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
}

// What the reading meets before it settles is thrown by the take, read ahead or not.
TEST(SettledReading, ThrowsWhatTheReadingMet) {
    TempCurrentFolder folder;
    folder.write("monsters/beast.png", pngWithFilters(figureSheet(4, 13), 1200));
    folder.write("beast.txt", dataFile(120, 110, "monsters\\beast.png"));
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "read ahead" : "read when chosen");
        OpponentReading reading = ahead ? OpponentReading::startAhead(QStringLiteral("beast.txt"))
                                        : OpponentReading::start(QStringLiteral("beast.txt"));
        try {
            reading.takeSettled();
            ADD_FAILURE() << "the damaged sheet was read";
        } catch (const RunTimeError& error) {
            expectError481NamingTheSheet(error);
        }
    }
}

} // namespace
} // namespace dustmire::test
