// Byte text and numbers: cuts, removals and searches on Shift-JIS bytes, and the integer conversion.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/message.h"
#include "base/text.h"

namespace bytes {

// Positions count bytes from 1; 0 means "not found".

// Bytes from `start`, at most `length` of them. A start below 1 starts at 1; a start past the end
// or a length of 0 or less gives the empty text; a length past the end is shortened.
std::string copy(std::string_view text, std::int64_t start, std::int64_t length);

// Removes `length` bytes from `start`. A start below 1 or past the end, or a length of 0 or less,
// removes nothing; a length past the end removes to the end.
void remove(std::string& text, std::int64_t start, std::int64_t length);

// The position of the first occurrence of `needle`, or 0. Nothing is decoded, so a match may
// begin on the second byte of a double-byte character.
std::int32_t pos(std::string_view needle, std::string_view text);

// Whether `text` begins with `prefix`.
bool starts_with(std::string_view text, std::string_view prefix);

// Whether c is the first byte of a double-byte Shift-JIS character.
using base::is_lead;

// The text with every "\\" that is a character of its own (not the second byte of a double-byte
// character) made a "/": a folder separator, as the system the scripts were written for reads it.
std::string with_slashes(std::string_view text);

// A text that is not an integer. The message is Shift-JIS: "'%s' は整数ではありません".
class ConversionError : public base::Error {
public:
    explicit ConversionError(std::string_view text);
};

// Optional leading ASCII spaces, one optional sign, then decimal digits, or a hexadecimal prefix
// ("$", "x", "X", "0x", "0X") and hexadecimal digits; nothing may follow. The value must fit a
// signed 32-bit integer; up to eight hexadecimal digits are taken as 32-bit two's complement.
std::int32_t to_int(std::string_view text);

}  // namespace bytes
