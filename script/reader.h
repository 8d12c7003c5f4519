// The line reader: what one advance of a script does, decided from the script and the state its
// tests read, before any of it is shown. The form applies the actions in order and reveals the
// rows; nothing here touches the screen or a file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/message.h"

#include "script/linebuffer.h"
#include "script/parse.h"

namespace script {

// The state an advance starts from.
struct Position {
    bool loaded = false;       // whether the line buffer has ever held a script
    std::int32_t mesline = 0;  // the last line read, from 1; 0 before line 1
    std::int32_t story = 0;
    Flags flag{};
};

// One thing an advance does. "bg", "showplace" and "clearplace" do nothing, and have none.
struct Action {
    enum class Kind {
        read,     // line `number` read into mesline; the pictures it names are read from their files
        jump,     // mesline = `number` (a test or goto): the next line read is the one after it
        picture,  // the character shows the picture named `text` ("ch" and its three-byte code)
        hide,     // the character is hidden ("ch000")
        place,    // place = `number`
        story,    // story = `number`
        flag,     // flag[`number`] = `value`
        choice,   // slot `number` offers `text`, leading to line `value` (comtext, comid)
        offer,    // the choices set before are on offer ("sentaku")
        demo,     // storyname = `text`, the message emptied, mesline 0
        endcl,    // the message emptied and the script ended
        end,      // the script ended; its text is still shown
        fail,     // the advance stops here with the error `message`
    };
    Kind kind;
    std::int32_t number = 0;
    std::int32_t value = 0;
    std::string text{};
    base::Message message{};
    bool operator==(const Action&) const = default;
};

struct Advance {
    static constexpr std::size_t rows = 8;
    // In order. Changes of mesline, place, story and flags with nothing else between them are
    // kept as their net effect: what tests read on the way cannot be seen until something else
    // happens, and a test that counts a flag up to 80,000 would otherwise leave 240,000 actions.
    std::vector<Action> actions;
    // The text to reveal, cut at "kg0": once a row holds the opening bracket, every later row is
    // indented. Empty after a fail.
    std::array<std::string, rows> text;
    // What stood after the eighth "kg0", which no row shows.
    std::string beyond;
};

// The line at `mesline` as an advance reads it: before any script was loaded, and past the last
// line, an end marker.
std::string line_at(const LineBuffer& script, bool loaded, std::int32_t mesline);

// The most lines one advance reads. A script of 1 MiB holds about half a million lines, which an
// advance that never jumps back reads once each at most. Only tests that jump back read more, and
// one that counts a flag at every turn can read billions of lines, minutes of a game deaf to
// everything, before it comes out or round. An advance that reaches the limit fails with the
// message of endless tests.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr std::uint64_t max_reads_per_advance = 1'000'000;
#else
// The fuzz targets play scripts by the thousand, under the sanitizers: a circle that counts is
// stopped far sooner there, where a million reads would take seconds of every input that finds one.
inline constexpr std::uint64_t max_reads_per_advance = 20'000;
#endif

// One advance from `start`: reads the next line, and further lines after comments and tests,
// then takes the commands of the line that shows.
Advance read_advance(const LineBuffer& script, const Position& start);

// One line read on its own, as a checker asks what it can do whatever the state.
struct LineAlone {
    // What the advance does from reading the line up to the point where it would read another.
    Advance advance;
    // The line shows nothing and the advance reads on within the same click (a comment or a test,
    // or what is left of a line after a value command is one); mesline then says where.
    bool reads_on = false;
    // For every test of the line, the mesline it leaves when its condition does not hold.
    std::vector<std::int32_t> otherwise;
    // The line is a choice line with more than four choices; those after the fourth are dropped.
    bool choices_dropped = false;
};

// Reads line `line` alone, from the state in `start` (its mesline is not used). Every test takes its
// jump, converting its target, and records where it would have gone on otherwise.
LineAlone read_line_alone(const LineBuffer& script, std::int32_t line, const Position& start);

}  // namespace script
