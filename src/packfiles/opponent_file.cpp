// Reads one opponent data file: five whole numbers and the picture path, each behind a label.
#include "packfiles/opponent_file.h"

#include "packfiles/field_reader.h"
#include "packfiles/game_files.h"
#include "runtime/run_time_error.h"

#include <array>

namespace dustmire {

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

[[noreturn]] void notANumber(const QString& text) {
    throw RunTimeError(ErrorNumber::TypeMismatch, {},
                       QStringLiteral("\"%1\" is not a whole number").arg(text));
}

} // namespace

int16 parseIntegerValue(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;

    bool negative = false;
    if (begin < end && (text[begin] == QLatin1Char('-') || text[begin] == QLatin1Char('+'))) {
        negative = text[begin] == QLatin1Char('-');
        ++begin;
    }
    if (begin == end)
        notANumber(text);

    // Digits beyond the 16-bit range only need to be known as too large.
    constexpr long long tooLarge = 1'000'000;
    long long magnitude = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            notANumber(text);
        if (magnitude < tooLarge)
            magnitude = magnitude * 10 + (c - u'0');
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value < -32768 || value > 32767) {
        throw RunTimeError(ErrorNumber::Overflow, {},
                           QStringLiteral("%1 is outside -32768..32767").arg(text.trimmed()));
    }
    return static_cast<int16>(value);
}

namespace {

OpponentData readItems(FieldReader& reader) {
    const QString& fileName = reader.fileName();
    OpponentData data;
    const std::array<int16*, 5> numbers = {&data.width, &data.height, &data.speed, &data.frames,
                                           &data.health};
    // Six items; the file is read no further than the sixth.
    for (int item = 1; item <= 6; ++item) {
        try {
            const QString field = reader.readField();
            if (field.size() < opponentLabelLength) {
                throw RunTimeError(ErrorNumber::InvalidCall, {},
                                   QStringLiteral("the item is shorter than its %1-character label")
                                       .arg(opponentLabelLength));
            }
            const QString value = field.mid(opponentLabelLength);
            if (item <= 5)
                *numbers[static_cast<std::size_t>(item - 1)] = parseIntegerValue(value);
            else
                data.picturePath = value;
        } catch (RunTimeError& error) {
            error.at({fileName, 0, item, reader.line()});
            throw;
        }
    }
    return data;
}

} // namespace

OpponentData parseOpponentFile(const QByteArray& bytes, const QString& fileName) {
    FieldReader reader(bytes, fileName);
    return readItems(reader);
}

OpponentData readOpponentFile(const QString& path) {
    FieldReader reader(openGameFile(path), path);
    return readItems(reader);
}

} // namespace dustmire
