// The script checker's part that needs no game: every line read alone, where each can lead, the
// lines no path reaches and the tests that go round in a circle. What needs the game's files and
// font (pictures, row widths) is left to the caller, with the facts it needs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/reader.h"

namespace script {

struct Diagnostic {
    std::int32_t line = 0;  // from 1
    bool error = false;     // else a warning
    std::string message;    // Shift-JIS: the game's own texts where it has one
    // Where in the line, from 1, counted in characters as an editor counts them (a double-byte
    // character is one); 0 when the finding is about the whole line.
    std::int32_t column = 0;
    bool operator==(const Diagnostic&) const = default;
};

// The column of the byte at `index` (from 0) of a Shift-JIS line.
std::int32_t column_of(std::string_view line, std::size_t index);

// A choice as its command slot shows it.
struct Caption {
    std::int32_t slot = 0;  // 1 to 4
    std::string text;
    std::int32_t column = 0;  // where it begins in the line
    bool operator==(const Caption&) const = default;
};

// What a line that can show something names and shows, for the checks that need the game.
struct ShownLine {
    std::int32_t line = 0;
    std::vector<std::string> pictures;            // "ch" codes, in order, once each
    std::array<std::string, Advance::rows> text;  // the rows as the reveal gets them
    // How many rows the text has, to the last that holds more than spaces, counting those past
    // the eighth that the game drops.
    std::int32_t rows = 0;
    std::vector<Caption> captions;  // the choices a choice line offers
};

// Where the findings go, in line order, as they are made: a script of a megabyte can hold a
// finding on every line, and none of them is kept. Each line's own findings come before the line
// itself is given to shown().
class CheckSink {
public:
    virtual void found(const Diagnostic& diagnostic) = 0;
    virtual void shown(const ShownLine& line) = 0;

protected:
    ~CheckSink() = default;
};

// Checks a script's bytes as the game would load them. Memory stays within a few dozen bytes a
// line besides the text itself, whatever the text holds.
void check_script(std::string_view text, CheckSink& sink);

// The same, every finding and shown line collected.
struct CheckReport {
    std::vector<Diagnostic> diagnostics;  // in line order
    std::vector<ShownLine> shown;
};
CheckReport check_script(std::string_view text);

}  // namespace script
