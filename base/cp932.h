// Shift-JIS as the game reads and writes it: code page 932, one table for every system, written at
// build time from glibc's CP932 converter (tools/cp932-table.cpp), so that a byte decodes and a
// character encodes alike wherever the game runs. The standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace base {

// What starts a CP932 text: a character and how many bytes it takes (1 or 2), none (a byte, or a
// lead byte and its trail, that code page 932 gives no character; it takes 1 byte, and a trail
// byte after it may start a character of its own), or a lead byte with nothing after it.
inline constexpr char32_t cp932_none = 0xFFFF;
inline constexpr char32_t cp932_unfinished = 0xFFFE;
struct Cp932Character {
    char32_t code_point;
    std::size_t length;
};
// `text` must not be empty.
Cp932Character cp932_decode(std::string_view text);

// The CP932 bytes of a code point: how many (1 or 2) it wrote to out; 0 for a code point that is
// written as nothing (the tag characters U+E0000 to U+E007F, dropped as glibc drops them); -1 when
// code page 932 has no character for it. Where several byte sequences decode to one code point, the
// one glibc's converter writes.
int cp932_encode(char32_t code_point, char out[2]);

// The table's layout, as tools/cp932-table writes it.
namespace cp932_table {
inline constexpr int first_trail = 0x40, last_trail = 0xFC;
// Each byte's code point, cp932_none, or cp932_unfinished for a lead byte.
extern const std::uint16_t single[256];
// A lead byte's row in pairs; each row by trail byte from first_trail, 0 where the pair is none.
extern const std::uint8_t lead_rows[256];
extern const std::uint16_t pairs[][last_trail - first_trail + 1];
// By code point.
struct Encoding {
    std::uint16_t code_point;
    std::uint16_t bytes;  // a pair as lead << 8 | trail
};
extern const Encoding encodings[];
extern const std::size_t encoding_count;
// The code points written as nothing, as ranges from first to last.
struct Dropped {
    char32_t first, last;
};
extern const Dropped dropped[];
extern const std::size_t dropped_count;
}  // namespace cp932_table

}  // namespace base
