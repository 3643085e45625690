// Metafile sheets: WMF and EMF drawn at their frame's size onto black, through the metafile
// reader beside the game; broken, cut and oversized ones stop with 481 naming the file.
#include "packfiles/metafile_child.h"
#include "packfiles/metafile_header.h"
#include "packfiles/metafile_writers.h"
#include "packfiles/pictures.h"

#include "runtime/run_time_error.h"
#include "temp_folder.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace dustmire {
namespace {

using testing::EmfLayout;
using testing::FilledBox;
using testing::TempCurrentFolder;
using testing::WmfLayout;

constexpr QRgb black = 0xff000000;
constexpr QRgb red = 0xffff0000;
constexpr QRgb green = 0xff00ff00;
constexpr QRgb blue = 0xff0000ff;

// Two boxes and a third touching the frame's corner, in sheet pixels of a 200 x 100 sheet.
const std::vector<FilledBox> sheetBoxes = {
    {QRect(20, 10, 40, 30), red}, {QRect(150, 50, 30, 40), green}, {QRect(190, 0, 10, 6), blue}};

// The boxes in the units of a metafile whose logical point (0, 0) is the sheet's `origin` and
// whose unit is `scale` sheet pixels.
std::vector<FilledBox> inUnits(QPoint origin, double scale) {
    std::vector<FilledBox> out;
    for (const FilledBox& box : sheetBoxes)
        out.push_back({QRect(origin + box.rect.topLeft() / scale,
                             QSize(int(box.rect.width() / scale), int(box.rect.height() / scale))),
                       box.colour});
    return out;
}

// The test's own peak resident memory.
long peakKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

RunTimeError loadError(const QString& path) {
    try {
        loadPicture(path);
    } catch (const RunTimeError& error) {
        return error;
    }
    ADD_FAILURE() << "no error for " << path.toStdString();
    return RunTimeError(ErrorNumber::InvalidCall);
}

// Each box's inside (two pixels in from its edges) in its colour; the space around it black.
void expectBoxes(const Surface& sheet) {
    ASSERT_EQ(sheet.size(), QSize(200, 100));
    for (const FilledBox& box : sheetBoxes) {
        const QRect inside = box.rect.adjusted(2, 2, -2, -2);
        for (QPoint p : {inside.topLeft(), inside.center(), inside.bottomRight(), inside.topRight(),
                         inside.bottomLeft()})
            EXPECT_EQ(sheet.pixel(p.x(), p.y()), box.colour) << p.x() << ", " << p.y();
    }
    for (QPoint p : {QPoint(0, 0), QPoint(10, 50), QPoint(17, 20), QPoint(63, 20), QPoint(30, 43),
                     QPoint(100, 50), QPoint(147, 70), QPoint(170, 93), QPoint(199, 99),
                     QPoint(187, 3), QPoint(195, 9)})
        EXPECT_EQ(sheet.pixel(p.x(), p.y()), black) << p.x() << ", " << p.y();
}

struct Sheet {
    const char* name;
    std::function<QByteArray()> bytes;
};

class MetafileSheets : public ::testing::TestWithParam<Sheet> {};

TEST_P(MetafileSheets, DrawAtTheirFramesSizeOntoBlack) {
    TempCurrentFolder folder;
    const QString file = QString::fromLatin1(GetParam().name);
    folder.write(file, GetParam().bytes());
    expectBoxes(loadPicture(file));
}

std::vector<Sheet> sheets() {
    return {
        {"placeable.wmf",
         [] {
             return wmfWithBoxes(WmfLayout{}, inUnits({0, 0}, 1));
         }},
        {"placeable_in_twips.wmf",
         [] {
             WmfLayout layout{{0, 0}, {3000, 1500}, true, 1440};
             return wmfWithBoxes(layout, inUnits({0, 0}, 1.0 / 15));
         }},
        {"placeable_moved_origin.wmf",
         [] {
             WmfLayout layout{{-500, 300}, {400, 200}, true, 192};
             return wmfWithBoxes(layout, inUnits({-500, 300}, 0.5));
         }},
        {"plain.wmf",
         [] {
             WmfLayout layout;
             layout.placeable = false;
             return wmfWithBoxes(layout, inUnits({0, 0}, 1));
         }},
        {"at_96_dpi.emf",
         [] {
             return emfWithBoxes(EmfLayout{{200, 100}}, inUnits({0, 0}, 1));
         }},
        {"at_192_dpi.emf",
         [] {
             return emfWithBoxes(EmfLayout{{200, 100}, 192}, inUnits({0, 0}, 0.5));
         }},
        {"bounds_moved.emf",
         [] {
             return emfWithBoxes(EmfLayout{{200, 100}, 96, {20, 10}}, inUnits({0, 0}, 1));
         }},
        {"wmf_named.png",
         [] {
             return wmfWithBoxes(WmfLayout{}, inUnits({0, 0}, 1));
         }},
        // The library sized a buffer by this claim and asked for gigabytes; it is measured.
        {"claiming_a_giant_record.wmf",
         [] {
             QByteArray bytes = wmfWithBoxes(WmfLayout{}, inUnits({0, 0}, 1));
             return bytes.replace(22 + 12, 4, "unie");
         }},
    };
}

INSTANTIATE_TEST_SUITE_P(Pictures, MetafileSheets, ::testing::ValuesIn(sheets()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

TEST(MetafileSheets, BrokenCutAndSizelessOnesAre481NamingTheFile) {
    TempCurrentFolder folder;
    const QByteArray wmf = wmfWithBoxes(WmfLayout{}, inUnits({0, 0}, 1));
    const QByteArray emf = emfWithBoxes(EmfLayout{{200, 100}}, inUnits({0, 0}, 1));
    WmfLayout plain;
    plain.placeable = false;
    QByteArray sizeless = wmfWithBoxes(plain, {});
    sizeless.replace(18 + 6 + 4, 2, "\x0f\x02");     // SetWindowOrg and SetWindowExt become
    sizeless.replace(18 + 6 + 8 + 4, 2, "\x0f\x02"); // OffsetWindowOrg: no window extent
    QByteArray noInches = wmf;
    noInches[14] = 0, noInches[15] = 0;
    QByteArray brokenRecords = emf.left(88);
    brokenRecords += QByteArray("\x27\0\0\0\xff\xff\xff\x7f", 8) + QByteArray(200, '\x5a');
    brokenRecords.replace(48, 4, QByteArray("\x30\x01\0\0", 4));
    // A header whose claim made the library read past its buffer.
    QByteArray description = emf;
    description.replace(64, 8, QByteArray("\xf0\0\0\0\0\0\0\0", 8));
    const std::pair<const char*, QByteArray> files[] = {
        {"description_outside.emf", description},
        // A brush record too short for its bitmap: libemf2svg read past its buffer.
        {"short_brush_record.emf",
         testing::emfWithRecordAfterHeader(emf, QByteArray("\x5d\0\0\0\x0c\0\0\0\x01\0\0\0", 12))},
        {"bitmap_outside_its_record.emf",
         testing::emfWithRecordAfterHeader(emf,
                                           QByteArray("\x5d\0\0\0\x20\0\0\0\x01\0\0\0\0\0\0\0"
                                                      "\x20\0\0\0\x28\0\0\0\x48\0\0\0\x04\0\0\0",
                                                      32))},
        // StretchDIBits of a compressed bitmap claiming 30000 x 30000 pixels in 4 bytes.
        {"compressed_bitmap_past_the_budget.emf",
         testing::emfWithRecordAfterHeader(
             emf,
             testing::emfRecord(81, {0,     0,           9,   9, 0, 0,           0,  0,  10, 10,
                                     80,    40,          120, 4, 0, 0x00cc0020u, 10, 10, 40, 30000,
                                     30000, 0x00080001u, 1,   4, 0, 0,           0,  0,  0}))},
        {"cut.wmf", wmf.chopped(8)},
        {"cut.emf", emf.chopped(8)},
        {"header_only.wmf", wmf.left(30)},
        {"sizeless.wmf", sizeless},
        {"no_inches.wmf", noInches},
        {"broken_records.emf", brokenRecords},
        // A bitmap wider than its record holds: libwmf read on for seconds.
        {"bitmap_outside_its_record.wmf", testing::wmfWithBitmap(WmfLayout{}, 52694, 2, red, 0)},
        {"bitmap_short_of_rows.wmf", testing::wmfWithBitmap(WmfLayout{}, 4, 4, red, 3)},
        // A palette of two billion colours: libwmf asked for 6 GB.
        {"bitmap_of_a_giant_palette.wmf",
         testing::wmfWithBitmap(WmfLayout{}, 4, 4, red, 4)
             .replace(68 + 28 + 32, 4, QByteArray("\xfc\0\0\x7a", 4))},
        // Compressed, so its rows are not counted, but past the picture budget.
        {"compressed_bitmap_past_the_budget.wmf",
         testing::wmfWithBitmap(WmfLayout{}, 4, 4, red, 4)
             .replace(68 + 28 + 4, 8, QByteArray("\x30\x75\0\0\x30\x75\0\0", 8))
             .replace(68 + 28 + 16, 4, QByteArray("\x01\0\0\0", 4))},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        folder.write(name, bytes);
        const RunTimeError error = loadError(name);
        EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
        EXPECT_EQ(error.place().file, name);
        EXPECT_FALSE(error.detail().isEmpty());
    }
}

TEST(MetafileSheets, AWmfBitmapThatFitsItsRecordIsDrawn) {
    TempCurrentFolder folder;
    folder.write("bitmap.wmf", testing::wmfWithBitmap(WmfLayout{}, 4, 4, blue, 4));
    const Surface sheet = loadPicture("bitmap.wmf");
    ASSERT_EQ(sheet.size(), QSize(200, 100));
    for (QPoint p : {QPoint(0, 0), QPoint(100, 50), QPoint(199, 99)})
        EXPECT_EQ(sheet.pixel(p.x(), p.y()), blue) << p.x() << ", " << p.y();
}

TEST(MetafileSheets, AFrameBeyondTheBudgetIsRefusedFromTheHeader) {
    TempCurrentFolder folder;
    WmfLayout layout{{0, 0}, {16000, 8000}, true, 96};
    folder.write("huge.wmf", wmfWithBoxes(layout, {}));
    folder.write("huge.emf", emfWithBoxes(EmfLayout{{12000, 12000}}, {}));
    for (const char* name : {"huge.wmf", "huge.emf"}) {
        SCOPED_TRACE(name);
        const RunTimeError error = loadError(name);
        EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
        EXPECT_EQ(error.place().file, name);
        EXPECT_TRUE(error.detail().contains("allows a picture 64 MB"))
            << error.detail().toStdString();
    }
}

// A reader that crashes, hangs, says too little or too much, or fails in its own words costs
// the game nothing but a 481 naming the file, within the reader's time limit.
TEST(MetafileSheets, AReaderThatMisbehavesGives481AndNeverTakesTheGameDown) {
    TempCurrentFolder folder;
    const struct {
        const char* script;
        const char* reason;
    } readers[] = {
        {"kill -SEGV $$", "failed on this file"},
        {"exec sleep 30", "took longer than 1.5 s"},
        {"head -c 100 /dev/zero", "a picture of another size"},
        {"exec cat /dev/zero", "more pixels than the frame holds"},
        {"echo 'first line' >&2; echo 'the reason' >&2; exit 2", "the reason"},
        // The error stream is drained as it comes and only its end kept.
        {"head -c 30000000 /dev/zero >&2; printf '\\nthe reason\\n' >&2; exit 2", "the reason"},
        {"exec cat /dev/zero >&2", "took longer than 1.5 s"},
        {"exec 1>&- 2>&-; exec sleep 30", "took longer than 1.5 s"},
    };
    const long peakBefore = peakKilobytes();
    const QByteArray wmf = wmfWithBoxes(WmfLayout{}, inUnits({0, 0}, 1));
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.script);
        const QString program = folder.path() + QStringLiteral("/reader.sh");
        folder.write(QStringLiteral("reader.sh"), QByteArray("#!/bin/sh\n") + reader.script + "\n");
        QFile(program).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        QBuffer file;
        file.setData(wmf);
        file.open(QIODevice::ReadOnly);
        QElapsedTimer clock;
        clock.start();
        try {
            loadMetafileWith(program, file, QStringLiteral("monsters\\rat.wmf"));
            ADD_FAILURE() << "loaded";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
            EXPECT_EQ(error.place().file, "monsters\\rat.wmf");
            EXPECT_TRUE(error.detail().contains(reader.reason)) << error.detail().toStdString();
        }
        EXPECT_LT(clock.elapsed(), 15000); // killed long before the sleeping reader would end
    }
    EXPECT_LT(peakKilobytes() - peakBefore, 16 * 1024) << "the error stream was kept whole";
}

// Text records whose text reads as markup: the drawing libraries copy it as it is into the SVG
// they write. It is drawn as text, and the picture it names is never read.
TEST(MetafileSheets, TextThatReadsAsMarkupIsDrawnAsTextAndOpensNothing) {
    TempCurrentFolder folder;
    QImage green(200, 100, QImage::Format_RGB32);
    green.fill(green.pixel(0, 0) | 0xff00ff00);
    ASSERT_TRUE(green.save(folder.path() + QStringLiteral("/green.png")));
    const QByteArray image = "<image xlink:href=\"" + QFile::encodeName(folder.path()) +
                             "/green.png\" x=\"0\" y=\"0\" width=\"200\" height=\"100\"/>";
    const QByteArray use =
        "<use xlink:href=\"" + QFile::encodeName(folder.path()) + "/green.svg#a\"/>";
    const std::pair<const char*, QByteArray> texts[] = {
        {"closes the text", "</text>" + image + "<text>"},
        {"with loose markup", "A&<b>\"" + image},
        {"a use of another file", "</text>" + use + "<text>"},
        {"leaves a section", "Hi]]></text>" + image + "<text><![CDATA[Hi"},
        {"declares an entity", "<!DOCTYPE svg [<!ENTITY e SYSTEM \"/etc/passwd\">]>&e;"},
    };
    for (const auto& [what, text] : texts) {
        for (const bool emf : {false, true}) {
            SCOPED_TRACE(std::string(what) + (emf ? " (EMF)" : " (WMF)"));
            const QString file = emf ? QStringLiteral("text.emf") : QStringLiteral("text.wmf");
            folder.write(file, emf ? testing::emfWithText(EmfLayout{{200, 100}},
                                                          QString::fromLatin1(text), {4, 40}, red)
                                   : testing::wmfWithText(WmfLayout{}, text, {4, 60}, red));
            const Surface sheet = loadPicture(file);
            ASSERT_EQ(sheet.size(), QSize(200, 100));
            int greenPixels = 0, redPixels = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 200; ++x) {
                    const QRgb p = sheet.pixel(x, y);
                    greenPixels += qGreen(p) > 200 && qRed(p) < 60;
                    redPixels += qRed(p) > 200 && qGreen(p) < 60;
                }
            EXPECT_EQ(greenPixels, 0);
            EXPECT_GT(redPixels, 20) << "the text is drawn";
        }
    }
}

// The description's length (UTF-16 characters) and offset stand at bytes 60 and 64 of the
// header; one that lies inside the header is read, one that leaves it is refused.
TEST(MetafileSheets, AnEmfDescriptionMustLieInsideItsHeader) {
    TempCurrentFolder folder;
    const QByteArray emf = emfWithBoxes(EmfLayout{{200, 100}}, inUnits({0, 0}, 1));
    const QByteArray described =
        testing::emfWithDescription(emf, QStringLiteral("Dustmire\\0rat sheet"));
    folder.write("described.emf", described);
    expectBoxes(loadPicture("described.emf"));

    const auto with = [&](quint32 characters, quint32 offset) {
        QByteArray bytes = described;
        QByteArray fields;
        testing::putLittle(fields, characters, 4);
        testing::putLittle(fields, offset, 4);
        return bytes.replace(60, 8, fields);
    };
    const std::pair<const char*, QByteArray> broken[] = {
        {"longer_than_the_file.emf", with(0x40000000u, 0)},
        {"longer_than_the_header.emf", with(100, 108)},
        {"before_the_header_ends.emf", with(4, 40)},
        {"past_the_file.emf", with(0, 0x7ffffff0u)},
    };
    for (const auto& [name, bytes] : broken) {
        SCOPED_TRACE(name);
        folder.write(name, bytes);
        const RunTimeError error = loadError(name);
        EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
        EXPECT_TRUE(error.detail().contains("points outside itself"))
            << error.detail().toStdString();
    }
}

// A device that gives at most a few bytes a read, as a pipe or a slow disk may.
class Trickle : public QIODevice {
public:
    explicit Trickle(QByteArray bytes, bool sequential)
        : m_bytes(std::move(bytes)), m_sequential(sequential) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return m_sequential; }
    qint64 size() const override { return m_sequential ? 0 : m_bytes.size(); }

protected:
    qint64 readData(char* data, qint64 most) override {
        const qint64 n = std::min<qint64>({most, 999, m_bytes.size() - m_at});
        std::memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    bool m_sequential;
    qint64 m_at = 0;
};

// Metafiles past 64 KB are read whole, however the file gives them; past 16 MB they are
// refused, naming the limit.
TEST(MetafileSheets, AreReadWholeUpToTheirLimit) {
    TempCurrentFolder folder;
    QByteArray harmless;
    for (int i = 0; i < 8000; ++i)
        harmless += testing::emfRecord(18, {1}); // SetBkMode
    const QByteArray emf = testing::emfWithRecords(
        emfWithBoxes(EmfLayout{{200, 100}}, inUnits({0, 0}, 1)), harmless, 8000);
    ASSERT_GT(emf.size(), 96000);
    folder.write("large.emf", emf);
    expectBoxes(loadPicture("large.emf"));

    // Several MB: comments the drawing skips.
    QByteArray comments;
    for (int i = 0; i < 6; ++i)
        comments += testing::emfComment(1 << 20);
    const QByteArray huge = testing::emfWithRecords(emf, comments, 6);
    ASSERT_GT(huge.size(), 6 << 20);
    folder.write("huge.emf", huge);
    QElapsedTimer clock;
    clock.start();
    expectBoxes(loadPicture("huge.emf"));
    std::printf("a %lld byte metafile drawn in %lld ms\n", qlonglong(huge.size()),
                qlonglong(clock.elapsed()));

    for (const bool sequential : {false, true}) {
        SCOPED_TRACE(sequential ? "sequential" : "random access");
        Trickle trickle(emf, sequential);
        QImage image = loadMetafile(trickle, QStringLiteral("large.emf"));
        expectBoxes(Surface(std::move(image)));
    }

    QByteArray tooLarge = emf;
    tooLarge += QByteArray(maxMetafileBytes, '\0');
    for (const bool sequential : {false, true}) {
        SCOPED_TRACE(sequential ? "sequential" : "random access");
        Trickle trickle(tooLarge, sequential);
        try {
            loadMetafile(trickle, QStringLiteral("too_large.emf"));
            ADD_FAILURE() << "loaded";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.number(), ErrorNumber::InvalidPicture);
            EXPECT_TRUE(error.detail().contains("at most 16 MB are read"))
                << error.detail().toStdString();
        }
    }
}

} // namespace
} // namespace dustmire
