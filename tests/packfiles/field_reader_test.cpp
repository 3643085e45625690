// The comma-delimited field reader: how fields are cut, line ends, the end of the file.
#include "packfiles/field_reader.h"

#include "runtime/run_time_error.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace dustmire {
namespace {

// Every field until reading fails at the end of the file.
QStringList allFields(const QByteArray& bytes) {
    // Reading ends only by the thrown error; an error of another number fails the check but still
    // returns what was read.
    FieldReader reader(bytes, QStringLiteral("test.txt"));
    QStringList fields;
    for (;;) {
        try {
            fields << reader.readField();
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.number(), ErrorNumber::PastEndOfFile);
            return fields;
        }
    }
}

struct FieldCase {
    const char* what;
    QByteArray bytes;
    QStringList fields;
};

TEST(FieldReader, CutsFieldsAsTheCommaDelimitedFormatDoes) {
    // A comma at a line end or at the file end still yields a trailing empty field, and a CR LF
    // inside quotes is kept as a single LF.
    const FieldCase cases[] = {
        {"comma and line end end a field", "a,b\nc,d\n", {"a", "b", "c", "d"}},
        {"quoted field holds commas", "\"a, b\",c\n", {"a, b", "c"}},
        {"blanks before a field are skipped", "  a,\t b\n", {"a", "b"}},
        {"trailing blanks of an unquoted field are dropped", "a b  \t,c  \n", {"a b", "c"}},
        {"blanks inside quotes are kept", "\" a \",b\n", {" a ", "b"}},
        {"text after the closing quote is dropped", "\"a\" junk,b\n", {"a", "b"}},
        {"text after the closing quote up to the line end", "\"a\"x\nb\n", {"a", "b"}},
        {"blank lines between records are skipped", "a\n\n  \n\r\nb\n", {"a", "b"}},
        {"empty field between commas", "a,,b\n", {"a", "", "b"}},
        {"empty field after a comma at the line end", "a,\nb\n", {"a", "", "b"}},
        {"empty field after a comma at the file end", "a,", {"a", ""}},
        {"empty quoted field", "\"\",b", {"", "b"}},
        {"quoted field runs over a line end", "\"a\r\nb\",c", {"a\nb", "c"}},
        {"unclosed quote runs to the end of the file", "\"a,b\nc", {"a,b\nc"}},
        {"quote inside an unquoted field is kept", "a\"b,c", {"a\"b", "c"}},
        {"a lone comma is two empty fields", ",", {"", ""}},
        {"code page 1251 text", "\xCC\xEE\xED\xF1\xF2\xF0,x", {"Монстр", "x"}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(allFields(c.bytes), c.fields);
    }
}

TEST(FieldReader, ReadsCrLfLfCrAndAMissingLastLineEndTheSame) {
    const QStringList expected = {"Rat", "rat.txt", "Cat", "cat.txt"};
    for (const QByteArray& bytes :
         {QByteArray("Rat,rat.txt\r\nCat,cat.txt\r\n"), QByteArray("Rat,rat.txt\nCat,cat.txt\n"),
          QByteArray("Rat,rat.txt\rCat,cat.txt\r"), QByteArray("Rat,rat.txt\nCat,cat.txt")}) {
        SCOPED_TRACE(bytes.toStdString());
        EXPECT_EQ(allFields(bytes), expected);
    }
}

TEST(FieldReader, CountsTheLineOnWhichEachFieldBegins) {
    FieldReader reader("a,b\r\n\r\n\"c\nd\",e\nf", QStringLiteral("test.txt"));
    const int expectedLines[] = {1, 1, 3, 4, 5};
    for (int expected : expectedLines) {
        reader.readField();
        EXPECT_EQ(reader.line(), expected);
    }
}

TEST(FieldReader, ReadingPastTheEndIsError62NamingFileAndLine) {
    FieldReader reader("a\n\n", QStringLiteral("list.ini"));
    EXPECT_EQ(reader.readField(), QStringLiteral("a"));
    try {
        reader.readField();
        FAIL() << "no error";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number(), ErrorNumber::PastEndOfFile);
        EXPECT_EQ(error.place().file, QStringLiteral("list.ini"));
        EXPECT_EQ(error.place().line, 3);
    }
}

TEST(FieldReader, EmptyFileHasNoField) {
    FieldReader reader("", QStringLiteral("empty.ini"));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_THROW(reader.readField(), RunTimeError);
}

TEST(FieldReader, IsAtEndWhenOnlyBlanksAndLineEndsRemain) {
    // Right after reading "a", only blanks and line ends remain, so the reader counts as at its
    // end even though bytes are left.
    FieldReader reader("a \r\n \t\n", QStringLiteral("test.txt"));
    EXPECT_FALSE(reader.atEnd());
    reader.readField();
    EXPECT_TRUE(reader.atEnd());
}

// A device that gives `head` and then the same byte for ever, counting what it gave.
class EndlessDevice : public QIODevice {
public:
    // The device is opened in the constructor so the reader is handed a device that is already
    // open.
    EndlessDevice(QByteArray head, char filler) : m_head(std::move(head)), m_filler(filler) {
        open(QIODevice::ReadOnly);
    }
    // As a sequential device it has no size, so the reader can learn what comes next only by
    // reading it.
    bool isSequential() const override { return true; }
    // Counts every byte handed out over all reads; the tests use it to bound how far ahead the
    // reader read.
    qint64 given = 0;

protected:
    // Every requested byte is filled and the full size is returned, so the device never reports an
    // end of data.
    qint64 readData(char* data, qint64 size) override {
        for (qint64 i = 0; i < size; ++i, ++given)
            data[i] = given < m_head.size() ? m_head[given] : m_filler;
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_head;
    char m_filler;
};

// The error reading the given fields throws; fails the test when there is none.
RunTimeError readingError(FieldReader& reader, int fields) {
    // After the fields, atEnd is asked too, because some stretches are reached only while looking
    // past the last field.
    try {
        for (int i = 0; i < fields; ++i)
            reader.readField();
        reader.atEnd();
    } catch (const RunTimeError& error) {
        return error;
    }
    // Returns an error of another number so the caller's check on the number fails as well.
    ADD_FAILURE() << "no error";
    return RunTimeError(ErrorNumber::InvalidCall);
}

TEST(FieldReader, ReadsAStreamNoFurtherThanItNeeds) {
    // After "c\n" the reader must look at the next 'x' to answer atEnd, which is false; even so,
    // it may take at most twice the limit in bytes.
    auto device = std::make_unique<EndlessDevice>("a,b\nc\n", 'x');
    EndlessDevice* endless = device.get();
    FieldReader reader(std::move(device), QStringLiteral("endless.txt"));
    EXPECT_EQ(reader.readField(), QStringLiteral("a"));
    EXPECT_EQ(reader.readField(), QStringLiteral("b"));
    EXPECT_EQ(reader.readField(), QStringLiteral("c"));
    EXPECT_FALSE(reader.atEnd());
    EXPECT_LE(endless->given, 2 * FieldReader::maxStretch);
}

TEST(FieldReader, AStretchPastTheLimitIsError7NamingFileAndLine) {
    struct Case {
        const char* what;
        QByteArray head;
        char filler;
        int fields; // read before the end is asked for
        int line;
        const char* detail;
    };
    const Case cases[] = {
        {"an endless unquoted field", "a\nb,", 'x', 3, 2, "a field"},
        {"an endless quoted field", "a\n\"", 'x', 2, 2, "a field"},
        {"an endless quoted field of line ends", "\"", '\n', 1, 1, "a field"},
        {"an endless line after a closing quote", "\n\"b\"", 'x', 1, 2, "a line"},
        {"endless blanks before a field", "a\n", ' ', 2, 2, "blanks and blank lines"},
        {"endless blank lines before a field", "a\n", '\n', 2, 2, "blanks and blank lines"},
        {"endless blanks after a comma", "a,", '\t', 2, 1, "blanks and blank lines"},
        {"endless blank lines at the end", "a\n", '\n', 1, 2, "blanks and blank lines"},
        {"endless NULs", "a,", '\0', 2, 1, "a field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldReader reader(std::make_unique<EndlessDevice>(c.head, c.filler),
                           QStringLiteral("big.txt"));
        const RunTimeError error = readingError(reader, c.fields);
        EXPECT_EQ(error.number(), ErrorNumber::OutOfMemory);
        EXPECT_EQ(error.place().file, QStringLiteral("big.txt"));
        EXPECT_EQ(error.place().line, c.line);
        EXPECT_TRUE(error.detail().contains(QString::fromUtf8(c.detail)))
            << error.detail().toStdString();
    }
}

TEST(FieldReader, TakesAFieldJustUnderTheLimitWhole) {
    // Both fields are exactly maxStretch bytes long; the quoted one is two bytes longer with its
    // quotes and is still taken, so the limit counts what is inside the quotes.
    const QByteArray longest(FieldReader::maxStretch, 'n');
    FieldReader reader("\"" + longest + "\"," + longest + "\n", QStringLiteral("t.txt"));
    EXPECT_EQ(reader.readField().size(), FieldReader::maxStretch);
    EXPECT_EQ(reader.readField().size(), FieldReader::maxStretch);
    EXPECT_TRUE(reader.atEnd());
}

} // namespace
} // namespace dustmire
