// Byte text and numbers, on the standard library alone.
#include "script/bytes.h"

#include <algorithm>

namespace bytes {

// Cuts and searches text by byte position, parses 32-bit integers and turns backslashes into
// slashes. The functions share no state and work on their arguments alone. Positions are turned
// into 0-based offsets on the way in and back on the way out. Only with_slashes looks at character
// boundaries.
std::string copy(std::string_view text, std::int64_t start, std::int64_t length) {
    const auto size = static_cast<std::int64_t>(text.size());
    if (start < 1) start = 1;
    if (start > size || length <= 0) return {};
    // Bytes left from start, itself included: size 5 and start 4 leave 2. Comparing with that
    // avoids start + length, which a huge length could overflow.
    length = std::min(length, size - start + 1);
    return std::string(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

void remove(std::string& text, std::int64_t start, std::int64_t length) {
    const auto size = static_cast<std::int64_t>(text.size());
    if (start < 1 || start > size || length <= 0) return;
    length = std::min(length, size - start + 1);
    text.erase(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

std::int32_t pos(std::string_view needle, std::string_view text) {
    // find would match an empty needle at offset 0, giving position 1.
    if (needle.empty()) return 0;
    const auto at = text.find(needle);
    return at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

ConversionError::ConversionError(std::string_view text)
    : base::Error({base::MessageId::not_an_integer, {std::string(text)}}) {}

std::int32_t to_int(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Catches empty text, spaces alone, a lone sign and a bare prefix such as "$".
    if (i >= text.size()) throw ConversionError(text);

    // Decimal values are checked against the signed range; hexadecimal ones against 32 bits.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hex ? hex_digit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0) throw ConversionError(text);
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        // Tested after each digit, so value stays within 32 bits before the next multiplication
        // and a long run of digits cannot wrap the 64-bit total.
        if (value > limit) throw ConversionError(text);
    }
    auto bits = static_cast<std::uint32_t>(value);
    // Negated unsigned because -2147483648 has no positive signed counterpart: 0x80000000 negates
    // to itself. "$FFFFFFFF" gives -1, "-$FFFFFFFF" gives 1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

std::string with_slashes(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Steps over the second byte, which may equal a backslash; a lead byte at the very end
        // just ends the loop.
        if (is_lead(static_cast<unsigned char>(out[i])))
            ++i;
        else if (out[i] == '\\')
            out[i] = '/';
    }
    return out;
}

}  // namespace bytes
