// Code page 1251: every byte against the C library's converter, and the way back.
#include "runtime/cp1251.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <array>

namespace dustmire {
namespace {

// The character the system's iconv gives for one byte, or U+FFFD where it has none.
char16_t systemDecode(unsigned char byte) {
    iconv_t cd = iconv_open("UTF-16LE", "CP1251");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char in[1] = {static_cast<char>(byte)};
    std::array<unsigned char, 4> out{};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out.data());
    std::size_t inLeft = 1;
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        return u'\uFFFD';
    return static_cast<char16_t>(out[0] | (out[1] << 8));
}

TEST(CodePage1251, DecodesEveryByteAsTheSystemConverterDoes) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(decodeCp1251(static_cast<unsigned char>(byte)).unicode(),
                  systemDecode(static_cast<unsigned char>(byte)));
    }
}

TEST(CodePage1251, DecodesRussianNamesAndPunctuation) {
    EXPECT_EQ(decodeCp1251(QByteArrayView("\xD7\xF3\xE6\xEE\xE9")), QStringLiteral("Чужой"));
    EXPECT_EQ(decodeCp1251(QByteArrayView("\xA8\xEB\xEA\xE0 \xB9"
                                          "5 \x88")),
              QStringLiteral("Ёлка №5 €"));
    EXPECT_EQ(decodeCp1251(QByteArrayView("\x98")), QStringLiteral("\uFFFD"));
}

TEST(CodePage1251, KeepsEveryByteOfTheTextIncludingZero) {
    // The explicit length keeps the zero byte in the array; without it the array would end at that
    // byte.
    const QByteArray bytes("a\0b", 3);
    EXPECT_EQ(decodeCp1251(bytes).size(), 3);
}

TEST(CodePage1251, EncodingGivesBackEveryAssignedByte) {
    for (int byte = 0; byte < 256; ++byte) {
        if (byte == 0x98)
            continue;
        SCOPED_TRACE(byte);
        const QByteArray one(1, static_cast<char>(byte));
        EXPECT_EQ(encodeCp1251(decodeCp1251(one)), one);
    }
}

TEST(CodePage1251, EncodesCharactersOutsideTheCodePageAsOneQuestionMarkEach) {
    EXPECT_EQ(encodeCp1251(QStringLiteral("Я日\uFFFD")), QByteArray("\xDF??"));
    // Four UTF-8 bytes that make a single character still yield a single '?'.
    EXPECT_EQ(encodeCp1251(QString::fromUtf8("a\xF0\x9F\x98\x80z")), QByteArray("a?z"));
}

} // namespace
} // namespace dustmire
