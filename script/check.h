// The script checker's part that needs no game: every line read alone, where each can lead, the
// lines no path reaches and the tests that go round in a circle. What needs the game's files and
// font (pictures, row widths) is left to the caller, with the facts it needs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/reader.h"

namespace script {

// What the checker says, each in a sentence of its own: those of the script alone, and those its
// caller says with the game's face and files. The game's own error texts are not among them.
enum class Says : std::uint8_t {
    not_finished,
    utf8_file,
    story_header,
    flag_header,
    story_test,
    flag_test,
    mistyped,
    unclosed,
    jump_past,
    jump_below,
    choice_past,
    choice_below,
    more_choices,
    not_played,
    unreached_line,
    unreached_lines,
    row_wide,
    rows_kept,
    rows_shown,
    choice_wide,
    english_rows,
    english_rows_of_one,
    not_game_script,
    folder_unlisted,
    widths_unchecked,
    no_text_folder,
    no_data_folder,
    scripts,
    script,
    builtin_scripts,
    builtin_script,
    errors,
    error,
    warnings,
    warning,
    summary,
    summary_english,
    more_errors,
    more_error,
    more_warnings,
    more_warning,
    count_
};

// The English of each, Shift-JIS bytes with "%s" where it holds a number, a name or a quoted line;
// the catalogues translate it in the context "check".
std::string_view english(Says says);

// What is said with what it holds, in English: each "%s" of english(says) in turn.
std::string english(Says says, const std::vector<std::string>& args);

struct Diagnostic {
    Diagnostic() = default;
    Diagnostic(std::int32_t line_, bool error_, std::string message_, std::int32_t column_ = 0)
        : line(line_), error(error_), message(std::move(message_)), column(column_) {}

    std::int32_t line = 0;  // from 1
    bool error = false;     // else a warning
    std::string message;    // Shift-JIS: the game's own texts where it has one, else English
    // Where in the line, from 1, counted in characters as an editor counts them (a double-byte
    // character is one); 0 when the finding is about the whole line.
    std::int32_t column = 0;
    // The checker's own sentence and what it holds, which `message` says in English; none for the
    // game's own texts.
    std::optional<Says> says;
    std::vector<std::string> args;
    // The same finding where it says the same: the sentence is what the message was made from.
    bool operator==(const Diagnostic& other) const {
        return line == other.line && error == other.error && message == other.message && column == other.column;
    }
};

// A finding in the checker's own words.
Diagnostic finding(std::int32_t line, bool error, Says says, std::vector<std::string> args = {},
                   std::int32_t column = 0);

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
