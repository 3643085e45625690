// Writing a whole number into a text that keeps its memory, as the labels of the fight need.
#pragma once

#include <QString>

namespace dustmire {

// Replaces `text` by `value` in decimal: a minus sign when negative, no blanks, no leading zeros.
// Reuses the text's memory, so it allocates nothing when the text has room and is not shared.
void writeNumber(QString& text, int value);

// Appends `value` as the game's number-to-text conversion writes it: a blank in place of the
// sign for a value that is not negative, a minus sign otherwise.
void appendSignedNumber(QString& text, int value);

} // namespace dustmire
