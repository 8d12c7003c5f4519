// The pieces of script lines that need no game state: comparisons, flag numbers, choice lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace script {

// Whether `value sign number` holds for sign "=", "<" or ">"; any other sign never holds.
bool compare(std::int32_t value, std::string_view sign, std::int32_t number);

// Checks that n names one of the fifty flags; fails with a message naming the number.
std::int32_t flag_number(std::int32_t n);

// 32-bit arithmetic that wraps, as the game's integers do, instead of overflowing.
std::int32_t wrap_add(std::int32_t a, std::int32_t b);

// The choices of a choice line, 1 to 4; [0] unused so numbers match the slots.
struct Choices {
    std::array<std::string, 5> caption;
    std::array<std::int32_t, 5> target{};  // targets of choices 2 to 4; choice 1 goes on below
    std::int32_t count = 0;
};

// Cuts what follows "slct": caption 1 up to the first "/", then "/" target "." caption for each
// further choice. A caption cut at an empty place takes the rest of the line and ends the list.
// Choices past the fourth are ignored. A line that offers nothing to choose (no caption at all)
// is an error, since the game could not go on.
Choices cut_choices(std::string_view rest);

}  // namespace script
