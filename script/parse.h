// The pieces of script lines that need no game state: comparisons, flag numbers, the sign scan,
// choice lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace script {

// flag[1..50]; [0] unused so numbers match scripts.
using Flags = std::array<std::int32_t, 51>;

// Whether `value sign number` holds for sign "=", "<" or ">"; any other sign never holds.
bool compare(std::int32_t value, std::string_view sign, std::int32_t number);

// Checks that n names one of the fifty flags; fails with a message naming the number.
std::int32_t flag_number(std::int32_t n);

// 32-bit arithmetic that wraps, as the game's integers do, instead of overflowing.
std::int32_t wrap_add(std::int32_t a, std::int32_t b);

// The sign and the flag number of tests, headers and flag commands. They are not reset between
// lines: one advance (or one scan of the page headers) shares them, so a test without a sign of
// its own compares with the sign found before it.
struct SignScan {
    std::string sign;
    std::int32_t number = 0;

    // Each of the one-byte `signs` found in turn in `text` becomes the sign, the bytes from `from`
    // up to it the flag number, and `text` is cut to what follows it. A later sign is looked for
    // in what is left, and its number is cut from that, at the same `from`.
    void flag(std::string& text, std::int32_t from, std::string_view signs);
    // A story test's sign: the byte at `at`, when it is "=", "<" or ">".
    void story(std::string_view line, std::int32_t at);
};

// The choices of a choice line, 1 to 4; [0] unused so numbers match the slots.
struct Choices {
    std::array<std::string, 5> caption;
    std::array<std::int32_t, 5> target{};  // targets of choices 2 to 4; choice 1 goes on below
    std::int32_t count = 0;
    bool dropped = false;  // the line went on after the fourth choice
};

// Cuts what follows "slct": caption 1 up to the first "/", then "/" target "." caption for each
// further choice. A caption cut at an empty place takes the rest of the line and ends the list.
// Choices past the fourth are ignored. A line that offers nothing to choose (no caption at all)
// is an error, since the game could not go on.
Choices cut_choices(std::string_view rest);

}  // namespace script
