// A number from a setting of the desktop (an environment variable, an X resource): the standard
// library only.
#pragma once

#include <optional>
#include <string_view>

namespace base {

// The number `text` spells, when it is finite and above 0: a decimal number as strtod reads it,
// blanks (spaces, tabs) after it allowed; nothing otherwise.
std::optional<double> positive_number(std::string_view text);

}  // namespace base
