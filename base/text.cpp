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

std::string fill(std::string_view form, const std::vector<std::string>& args) {
    std::string out;
    std::size_t k = 0;
    for (std::size_t at = 0;;) {
        const std::size_t hole = form.find("%s", at);
        out.append(form.substr(at, hole == std::string_view::npos ? std::string_view::npos : hole - at));
        if (hole == std::string_view::npos) break;
        if (k < args.size()) out += args[k++];
        at = hole + 2;
    }
    return out;
}

}  // namespace base
