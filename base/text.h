// Shift-JIS byte text as every layer of the game reads it: which bytes start a double-byte
// character, and the game's messages with their argument put in. The standard library only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

// Whether c is the first byte of a double-byte Shift-JIS (CP932) character.
constexpr bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Replaces the first "%s" of a Shift-JIS template with arg.
std::string format(std::string_view sjis_template, std::string_view arg);

// `form` with each "%s" in turn replaced by the next of `args`, byte for byte; a "%s" past the last
// argument is dropped.
std::string fill(std::string_view form, const std::vector<std::string>& args);

}  // namespace base
