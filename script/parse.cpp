// The pieces of script lines that need no game state.
#include "script/parse.h"

#include "gui/error.h"
#include "gui/text.h"
#include "script/bytes.h"

namespace script {

bool compare(std::int32_t value, std::string_view sign, std::int32_t number) {
    if (sign == "=") return value == number;
    if (sign == "<") return value < number;
    if (sign == ">") return value > number;
    return false;
}

std::int32_t flag_number(std::int32_t n) {
    if (n < 1 || n > 50) {
        throw gui::Error(
            gui::format_message(gui::sjis("フラグ番号 %s は 1 から 50 の範囲にありません"), std::to_string(n)));
    }
    return n;
}

std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

Choices cut_choices(std::string_view rest) {
    Choices choices;
    std::string s(rest);
    for (std::int32_t k = 1; k <= 4; ++k) {
        choices.count = k;
        const std::int32_t slash = bytes::pos("/", s);
        if (slash <= 1) {
            // No "/" left, or an empty caption: the rest of the line is the last caption.
            choices.caption[k] = s;
            break;
        }
        choices.caption[k] = bytes::copy(s, 1, slash - 1);
        if (k == 4) break;
        // The target runs from after the "/" to the first "." of what is left, so a "." inside
        // this caption ends up in the target and fails its conversion.
        const std::int32_t dot = bytes::pos(".", s);
        choices.target[k + 1] = bytes::to_int(bytes::copy(s, slash + 1, std::int64_t{dot} - slash - 1));
        s = bytes::copy(s, std::int64_t{dot} + 1, static_cast<std::int64_t>(s.size()));
    }
    if (choices.caption[1].empty()) throw gui::Error(gui::sjis("選択肢の行に選択肢がありません"));
    return choices;
}

}  // namespace script
