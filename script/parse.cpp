// The pieces of script lines that need no game state.
#include "script/parse.h"

#include "script/bytes.h"
#include "script/error.h"

namespace script {

bool compare(std::int32_t value, std::string_view sign, std::int32_t number) {
    if (sign == "=") return value == number;
    if (sign == "<") return value < number;
    if (sign == ">") return value > number;
    return false;
}

std::int32_t flag_number(std::int32_t n) {
    if (n < 1 || n > 50) {
        throw Error({MessageId::flag_out_of_range, {std::to_string(n)}});
    }
    return n;
}

std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

void SignScan::flag(std::string& text, std::int32_t from, std::string_view signs) {
    for (const char s : signs) {
        const std::int32_t p = bytes::pos(std::string_view(&s, 1), text);
        if (p == 0) continue;
        sign.assign(1, s);
        number = bytes::to_int(bytes::copy(text, from, p - from));
        text = bytes::copy(text, p + 1, static_cast<std::int64_t>(text.size()));
    }
}

void SignScan::story(std::string_view line, std::int32_t at) {
    const std::string c = bytes::copy(line, at, 1);
    if (c == "=" || c == "<" || c == ">") sign = c;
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
        if (k == 4) {
            choices.dropped = true;
            break;
        }
        // The target runs from after the "/" to the first "." of what is left, so a "." inside
        // this caption ends up in the target and fails its conversion.
        const std::int32_t dot = bytes::pos(".", s);
        choices.target[k + 1] = bytes::to_int(bytes::copy(s, slash + 1, std::int64_t{dot} - slash - 1));
        s = bytes::copy(s, std::int64_t{dot} + 1, static_cast<std::int64_t>(s.size()));
    }
    if (choices.caption[1].empty()) throw Error({MessageId::no_choices});
    return choices;
}

}  // namespace script
