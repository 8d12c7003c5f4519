// The integer conversion on arbitrary bytes, checked against a second reading of the same rule.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "script/bytes.h"

namespace {

// The rule read again, with the standard library's digit parser: spaces, one sign, decimal digits
// or a hexadecimal prefix and hexadecimal digits, nothing after them, a value within 32 bits.
std::optional<std::int32_t> expected(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    int base = 10;
    if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X") {
        base = 16;
        i += 2;
    } else if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        i += 1;
    }
    const std::string_view digits = text.substr(i);
    // from_chars takes a sign of its own; the rule allows only the one before the prefix.
    if (digits.empty() || digits[0] == '-' || digits[0] == '+') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (base == 16) {
        if (value > 0xFFFFFFFFu) return std::nullopt;
        const auto bits = static_cast<std::uint32_t>(value);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    if (value > (negative ? 0x80000000u : 0x7FFFFFFFu)) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<std::int32_t> got;
    try {
        got = bytes::to_int(text);
    } catch (const bytes::ConversionError& e) {
        // The message carries the whole text after its quote (what() ends at a NUL byte).
        const std::string_view shown = text.substr(0, text.find('\0'));
        if (std::string_view(e.what()).substr(0, shown.size() + 1) != "'" + std::string(shown)) std::abort();
    }
    if (got != expected(text)) {
        std::fprintf(stderr, "to_int disagrees on '%.*s'\n", static_cast<int>(size), text.data());
        std::abort();
    }
    return 0;
}
