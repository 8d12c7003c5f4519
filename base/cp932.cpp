// Shift-JIS as the game reads and writes it, through the table written at build time.
#include "base/cp932.h"

#include <algorithm>

namespace base {

Cp932Character cp932_decode(std::string_view text) {
    namespace table = cp932_table;
    const auto lead = static_cast<unsigned char>(text.front());
    const char32_t alone = table::single[lead];
    if (alone != cp932_unfinished) return {alone, 1};
    if (text.size() < 2) return {cp932_unfinished, 1};
    const auto trail = static_cast<unsigned char>(text[1]);
    if (trail < table::first_trail || trail > table::last_trail) return {cp932_none, 1};
    // Only a lead byte gets this far, so lead_rows gives its row; for 82 A0 the column is 0xA0 -
    // 0x40 = 96.
    const char32_t c = table::pairs[table::lead_rows[lead]][trail - table::first_trail];
    return c == 0 ? Cp932Character{cp932_none, 1} : Cp932Character{c, 2};
}

int cp932_encode(char32_t code_point, char out[2]) {
    namespace table = cp932_table;
    for (std::size_t i = 0; i < table::dropped_count; ++i)
        if (table::dropped[i].first <= code_point && code_point <= table::dropped[i].last) return 0;
    // Tested after the dropped ranges, because the tag characters lie above 0xFFFF and must give
    // 0, not -1.
    if (code_point > 0xFFFF) return -1;
    const table::Encoding* end = table::encodings + table::encoding_count;
    // Needs encodings in ascending order of code_point; the search ends at the first entry not
    // below the one sought, so a match must still be checked.
    const table::Encoding* it = std::lower_bound(table::encodings, end, code_point,
                                                 [](const table::Encoding& e, char32_t c) { return e.code_point < c; });
    if (it == end || it->code_point != code_point) return -1;
    // Below 0x100 the entry is a single byte, and out[1] is left untouched.
    if (it->bytes < 0x100) {
        out[0] = static_cast<char>(it->bytes);
        return 1;
    }
    out[0] = static_cast<char>(it->bytes >> 8);
    out[1] = static_cast<char>(it->bytes & 0xFF);
    return 2;
}

}  // namespace base
