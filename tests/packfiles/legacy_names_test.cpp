// Files whose names on disk are no UTF-8: the bytes of a pack made on Windows of old (code page
// 1251) or packed by a DOS-era archiver (code page 866), unpacked here without conversion.
#include "packfiles/data_folder.h"
#include "packfiles/game_files.h"
#include "packfiles/pack_folder.h"
#include "packfiles/wav_header.h"
#include "raw_files.h"
#include "runtime/cp1251.h"
#include "runtime/cp866.h"
#include "runtime/file_names.h"
#include "runtime/run_time_error.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <unistd.h>

namespace dustmire {
namespace {

using testing::writeRaw;

// A fresh current folder, emptied by its bytes at the end: Qt's own removal goes by text, which
// cannot name what these tests write.
class TempCurrentFolder : public testing::TempCurrentFolder {
public:
    ~TempCurrentFolder() { testing::emptyRawFolder(QFile::encodeName(path())); }
};

// The text in code page 866, through the system's converter.
QByteArray cp866(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("CP866", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    QByteArray out(utf8.size() + 1, '\0');
    char* in = const_cast<char*>(utf8.constData());
    char* to = out.data();
    std::size_t inLeft = static_cast<std::size_t>(utf8.size());
    std::size_t outLeft = static_cast<std::size_t>(out.size());
    EXPECT_NE(iconv(cd, &in, &inLeft, &to, &outLeft), static_cast<std::size_t>(-1));
    iconv_close(cd);
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

QByteArray cp1251(const QString& text) {
    return encodeCp1251(text);
}

TEST(CodePage866, DecodesEveryByteAsTheSystemConverterDoes) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const QByteArray one(1, static_cast<char>(byte));
        const QString text = decodeCp866(one);
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(cp866(text), one);
    }
    EXPECT_EQ(decodeCp866(QByteArrayView("\x8a\xe0\xeb\xe1\xa0 \xf0")), QStringLiteral("Крыса Ё"));
}

TEST(FileNames, AreReadAsUtf8WhereTheyAreAndAsCodePage1251Otherwise) {
    EXPECT_EQ(readableName(QByteArray("Крыса.txt")), QStringLiteral("Крыса.txt"));
    EXPECT_EQ(readableName(cp1251(QStringLiteral("Игры/Крыса.txt"))),
              QStringLiteral("Игры/Крыса.txt"));
    EXPECT_TRUE(readableName(cp866(QStringLiteral("Крыса"))).toUtf8().isValidUtf8());
}

// The same name in every way it may lie on disk: what the data names, what is on disk, and
// which of the files on disk the game takes ("" for error 53).
TEST(LegacyNames, AreFoundAsTheirCodePageSpellsThem) {
    const QString rat = QStringLiteral("Крыса.txt");
    struct Case {
        const char* what;
        QString name;                 // as the data names it
        std::vector<QByteArray> disk; // the names on disk, as bytes; each file holds its index
        int found;                    // the index of the file found, -1 for error 53
        const char* detail = "";      // what the 53's detail must say
    };
    const std::vector<Case> cases = {
        {"a data file in code page 1251", rat, {cp1251(rat)}, 0},
        {"a sheet in a folder of that code page",
         QStringLiteral("Монстры\\Крыса.bmp"),
         {cp1251(QStringLiteral("Монстры/Крыса.bmp"))},
         0},
        {"a sound", QStringLiteral("Выстрел.wav"), {cp1251(QStringLiteral("Выстрел.wav"))}, 0},
        {"a name in code page 866", rat, {cp866(rat)}, 0},
        {"a folder in 866, a file in 1251",
         QStringLiteral("Звери\\Крыса.txt"),
         {cp866(QStringLiteral("Звери")) + '/' + cp1251(rat)},
         0},
        {"another letter case in 1251",
         QStringLiteral("крыса.TXT"),
         {cp1251(QStringLiteral("КРЫСА.txt"))},
         0},
        {"another letter case in 866",
         QStringLiteral("КРЫСА.txt"),
         {cp866(QStringLiteral("крыса.txt"))},
         0},
        {"the same letters before another case",
         rat,
         {QStringLiteral("крыса.txt").toUtf8(), cp1251(rat), cp1251(QStringLiteral("КРЫСА.txt"))},
         1},
        {"UTF-8 as it stands before the code pages", rat, {rat.toUtf8(), cp1251(rat)}, 0},
        {"two in another case",
         rat,
         {cp1251(QStringLiteral("КРЫСА.txt")), cp1251(QStringLiteral("крыса.txt"))},
         -1,
         "2 names differ only in letter case or code page: "},
        {"the same letters in both code pages",
         rat,
         {cp1251(rat), cp866(rat)},
         -1,
         "(code page 866)"},
        {"no such name in any code page", QStringLiteral("Мышь.txt"), {cp1251(rat)}, -1},
        {"a plain UTF-8 name", rat, {rat.toUtf8()}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempCurrentFolder folder;
        for (size_t i = 0; i < c.disk.size(); ++i)
            writeRaw(c.disk[i], QByteArray::number(static_cast<int>(i)));
        if (c.found < 0) {
            try {
                resolveGameFile(c.name);
                ADD_FAILURE() << "no error";
            } catch (const RunTimeError& error) {
                EXPECT_EQ(error.number(), ErrorNumber::FileNotFound);
                EXPECT_EQ(error.place().file, c.name);
                EXPECT_TRUE(error.detail().contains(QString::fromUtf8(c.detail)))
                    << error.detail().toStdString();
                // A report names what is on disk readably, never by raw bytes.
                EXPECT_TRUE(error.report().toUtf8().isValidUtf8());
            }
            continue;
        }
        const GameFilePath found = resolveGameFile(c.name);
        EXPECT_EQ(found.native, c.disk[static_cast<size_t>(c.found)]);
        EXPECT_EQ(openGameFile(c.name)->readAll(), QByteArray::number(c.found));
        EXPECT_TRUE(found.readable.startsWith(folder.path())) << found.readable.toStdString();
        EXPECT_EQ(found.readable.size() - folder.path().size() - 1, c.name.size());
    }
}

TEST(LegacyNames, ASoundUnderSuchANameIsJudgedByItsHeader) {
    TempCurrentFolder folder;
    QByteArray wav(
        "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0"
        "data\0\0\0\0",
        44);
    writeRaw(cp1251(QStringLiteral("Звуки/Выстрел.wav")), wav);
    const WavHeader header = readWavHeader(*openGameFile(QStringLiteral("звуки\\ВЫСТРЕЛ.WAV")));
    EXPECT_TRUE(header.playable()) << header.problem.toStdString();
    EXPECT_EQ(header.sampleRate, 22050);
}

// A game started in a folder whose own name is no UTF-8 finds its catalogue and files there.
TEST(LegacyNames, ACurrentFolderNamedInACodePageIsUsedByItsBytes) {
    TempCurrentFolder folder;
    const QByteArray games = cp1251(QStringLiteral("Игры"));
    writeRaw(games + "/VOP_MAIN.INI", "x,y\r\n");
    writeRaw(games + '/' + cp1251(QStringLiteral("Крыса.txt")), "rat");
    ASSERT_EQ(::chdir(games.constData()), 0);
    EXPECT_TRUE(holdsCatalogue(QByteArray()));
    EXPECT_EQ(openGameFile(QStringLiteral("крыса.txt"))->readAll(), QByteArray("rat"));
    EXPECT_EQ(readableCurrentFolder(), folder.path() + QStringLiteral("/Игры"));
    EXPECT_EQ(resolveGameFile(QStringLiteral("Крыса.txt")).readable,
              folder.path() + QStringLiteral("/Игры/Крыса.txt"));
    // Out of it and back in by '..'.
    EXPECT_EQ(openGameFile(QStringLiteral("..\\игры\\Крыса.txt"))->readAll(), QByteArray("rat"));
    EXPECT_TRUE(enterBundledPackWhenNoCatalogue(QStringLiteral("/nonexistent")).isEmpty());
    EXPECT_EQ(readableCurrentFolder(), folder.path() + QStringLiteral("/Игры"));
}

TEST(LegacyNames, APackNamedInACodePageIsEnteredByItsBytes) {
    TempCurrentFolder folder;
    const QByteArray pack = cp1251(QStringLiteral("Игры/ВОП"));
    writeRaw(pack + "/Vop_main.ini", "x,y\r\n");
    writeRaw(cp866(QStringLiteral("Пусто")) + "/readme.txt", "no catalogue\r\n");
    for (const QByteArray& given : {pack, pack + '/', pack + "/Vop_main.ini"}) {
        SCOPED_TRACE(readableName(given).toStdString());
        ASSERT_EQ(::chdir(QFile::encodeName(folder.path()).constData()), 0);
        EXPECT_EQ(enterPack(given), folder.path() + QStringLiteral("/Игры/ВОП"));
        EXPECT_TRUE(holdsCatalogue(QByteArray()));
    }
    ASSERT_EQ(::chdir(QFile::encodeName(folder.path()).constData()), 0);
    const struct {
        QByteArray pack;
        QString named;
    } missing[] = {{cp1251(QStringLiteral("Игры/Нет")), QStringLiteral("Игры/Нет")},
                   {cp866(QStringLiteral("Пусто")), readableName(cp866(QStringLiteral("Пусто")))}};
    for (const auto& m : missing) {
        try {
            enterPack(m.pack);
            ADD_FAILURE() << "no error";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.number(), ErrorNumber::FileNotFound);
            EXPECT_EQ(error.place().file, m.named);
            EXPECT_TRUE(error.report().toUtf8().isValidUtf8());
        }
    }
}

} // namespace
} // namespace dustmire
