// Reads one opponent data file: five whole numbers and the picture path, each behind a label.
#include "packfiles/opponent_file.h"

#include "packfiles/field_reader.h"
#include "packfiles/game_files.h"
#include "runtime/run_time_error.h"

#include <array>

namespace dustmire {

namespace {

// Only space and tab count as blanks, so a value ending in '\r' or another whitespace character is
// no number.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

[[noreturn]] void notANumber(const QString& text) {
    throw RunTimeError(ErrorNumber::TypeMismatch, {},
                       QStringLiteral("\"%1\" is not a whole number").arg(text));
}

} // namespace

// E.g. "  -12 " gives -12; "+" alone and "- 5" are no numbers, the latter because the blank
// follows the sign.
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
    // Past one million the value is already out of range, so digits stop being added while the
    // rest are still checked; e.g. a twenty-digit value reports overflow, not a wrap.
    long long magnitude = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            notANumber(text);
        if (magnitude < tooLarge)
            magnitude = magnitude * 10 + (c - u'0');
    }
    const long long value = negative ? -magnitude : magnitude;
    // -32768 is accepted although its magnitude alone is 32768.
    if (value < -32768 || value > 32767) {
        throw RunTimeError(ErrorNumber::Overflow, {},
                           QStringLiteral("%1 is outside -32768..32767").arg(text.trimmed()));
    }
    return static_cast<int16>(value);
}

namespace {

void scanItems(FieldReader& reader, OpponentScan& scan) {
    const QString& fileName = reader.fileName();
    OpponentData& data = scan.data;
    // Items 1 to 5 fill these fields in order; item 6 is the picture path.
    const std::array<int16*, opponentItemCount - 1> numbers = {
        &data.width, &data.height, &data.speed, &data.frames, &data.health};
    // Six items; the file is read no further than the sixth.
    for (int item = 1; item <= opponentItemCount; ++item) {
        const auto at = static_cast<std::size_t>(item - 1);
        QString field;
        try {
            field = reader.readField();
        } catch (RunTimeError& error) {
            // The file ends or passes the reader's limit: nothing after it can be read.
            error.at({fileName, 0, item, reader.line()});
            scan.findings.push_back(Finding::of(error));
            return;
        }
        // The line is recorded before the value is judged, so a refused item still has one.
        scan.lines[at] = reader.line();
        try {
            if (field.size() < opponentLabelLength) {
                throw RunTimeError(ErrorNumber::InvalidCall, {},
                                   QStringLiteral("the item is shorter than its %1-character label")
                                       .arg(opponentLabelLength));
            }
            // The label's characters are not checked, only skipped.
            const QString value = field.mid(opponentLabelLength);
            if (item < opponentItemCount)
                *numbers[at] = parseIntegerValue(value);
            else
                data.picturePath = value;
            // Set only after the value was accepted, so a refused item stays false.
            scan.read[at] = true;
        } catch (RunTimeError& error) {
            // A refused value is recorded and the loop goes on to the next item.
            error.at({fileName, 0, item, reader.line()});
            scan.findings.push_back(Finding::of(error));
        }
    }
}

} // namespace

OpponentScan scanOpponentBytes(const QByteArray& bytes, const QString& fileName) {
    OpponentScan scan;
    FieldReader reader(bytes, fileName);
    scanItems(reader, scan);
    return scan;
}

OpponentScan scanOpponentFile(const QString& path) {
    OpponentScan scan;
    std::unique_ptr<QFile> file;
    try {
        file = openGameFile(path);
    } catch (const RunTimeError& error) {
        // This finding is recorded as thrown, without the file and item set by error.at.
        scan.findings.push_back(Finding::of(error));
        return scan;
    }
    // The reader takes over the opened file.
    FieldReader reader(std::move(file), path);
    scanItems(reader, scan);
    return scan;
}

OpponentData parseOpponentFile(const QByteArray& bytes, const QString& fileName) {
    OpponentScan scan = scanOpponentBytes(bytes, fileName);
    raiseFirst(scan.findings);
    return std::move(scan.data);
}

OpponentData readOpponentFile(const QString& path) {
    OpponentScan scan = scanOpponentFile(path);
    raiseFirst(scan.findings);
    return std::move(scan.data);
}

} // namespace dustmire
