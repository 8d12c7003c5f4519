/*
 * Turns text into a positive finite double through strtod, or into nothing.
 */
#include "base/number.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace base {

std::optional<double> positive_number(std::string_view text) {
    // strtod needs a terminating null, which a string_view need not have.
    const std::string s(text);
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (s.empty() || end == s.c_str() || *end != '\0' || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

}  // namespace base
