// Shift-JIS byte text as every layer of the game reads it.
#include "base/text.h"

namespace base {

std::string format(std::string_view sjis_template, std::string_view arg) {
    // "%" is below every trail byte, so a byte search cannot match inside a double-byte character.
    std::string out(sjis_template);
    const std::size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, arg);
    return out;
}

}  // namespace base
