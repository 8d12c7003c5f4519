// The line reader from tables: what one advance does, in order, and where an error stops it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "script/bytes.h"
#include "script/error.h"
#include "script/reader.h"

namespace script {

// Actions by name in failure messages.
std::ostream& operator<<(std::ostream& out, const Action& a) {
    static const char* const names[] = {"read",   "jump",  "picture", "hide",  "place", "story", "flag",
                                        "choice", "offer", "demo",    "endcl", "end",   "fail"};
    return out << "{" << names[static_cast<int>(a.kind)] << " " << a.number << " " << a.value << " '" << a.text << "'}";
}

}  // namespace script

namespace {

using script::Action;
using Kind = script::Action::Kind;

// "「" and "」" in Shift-JIS.
const std::string open = "\x81u", close = "\x81v";

LineBuffer buffer(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    LineBuffer b;
    b.load(text);
    return b;
}

script::Message not_integer(const std::string& text) { return bytes::ConversionError(text).message(); }

TEST(LineReader, WhatALineDoesInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::int32_t mesline;  // the advance starts after it
        std::vector<Action> actions;
        std::string row1;
    };
    const std::vector<Case> cases = {
        {"a text line", {"hi"}, 0, {{Kind::read, 1}}, "hi"},
        {"comments and tests cost no click",
         {"// note", "if_story=0/4", "no", "yes", "end"},
         0,
         {{Kind::jump, 3}, {Kind::read, 4}},
         "yes"},
        {"a flag test that fails reads on", {"if_flag2>0/3", "next", "no"}, 0, {{Kind::read, 2}}, "next"},
        {"pictures in order, the last one shown",
         {"ch002bg001ch003" + open + "a" + close + "ch000"},
         0,
         {{Kind::read, 1}, {Kind::picture, 0, 0, "ch002"}, {Kind::picture, 0, 0, "ch003"}, {Kind::hide}},
         open + "a" + close},
        {"value commands",
         {"x", "hi place7.story=1.flag4=9.flag2+1.flag2-3."},
         1,
         {{Kind::read, 2}, {Kind::place, 7}, {Kind::story, 1}, {Kind::flag, 4, 9}, {Kind::flag, 2, -2}},
         "hi "},
        {"goto leads the next advance", {"hi goto4."}, 0, {{Kind::read, 1}, {Kind::jump, 3}}, "hi "},
        {"a choice line",
         {"x", "slctA/5.B/7.C"},
         1,
         {{Kind::read, 2},
          {Kind::choice, 1, 3, "A"},
          {Kind::choice, 2, 5, "B"},
          {Kind::choice, 3, 7, "C"},
          {Kind::offer}},
         ""},
        {"demo", {"hi demoabc."}, 0, {{Kind::read, 1}, {Kind::demo, 0, 0, "abc"}}, "hi "},
        {"endcl empties the line", {"endclhi"}, 0, {{Kind::read, 1}, {Kind::endcl}}, ""},
        {"end keeps the text", {"hiend"}, 0, {{Kind::read, 1}, {Kind::end}}, "hi"},
        {"past the last line", {"hi"}, 1, {{Kind::read, 2}, {Kind::end}}, ""},
        {"place words do nothing", {"showplacehiclearplace"}, 0, {{Kind::read, 1}}, "hi"},
        // A test that counts a flag up: what it read on the way is kept as its net effect.
        {"a long way is kept short",
         {"flag1+1.//", "if_flag1<80000/1", "hi", "end"},
         0,
         {{Kind::jump, 0}, {Kind::flag, 1, 80000}, {Kind::read, 3}},
         "hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const script::Advance a = script::read_advance(buffer(c.lines), {true, c.mesline, 0, {}});
        EXPECT_EQ(a.actions, c.actions);
        EXPECT_EQ(a.text[0], c.row1);
    }
}

// An error ends the actions: what came before it stands, nothing after it is done.
TEST(LineReader, AnErrorStopsTheAdvanceWhereItStands) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<Action> actions;  // before the failure
        script::Message message;
    };
    const std::vector<Case> cases = {
        {"a picture before a bad flag number",
         {"ch001story=2.flag0=1.hi"},
         {{Kind::read, 1}, {Kind::picture, 0, 0, "ch001"}, {Kind::story, 2}},
         script::Message{script::MessageId::flag_out_of_range, {"0"}}},
        {"a bad number in a test", {"// x", "if_story=abc/3"}, {{Kind::read, 2}}, not_integer("abc")},
        // Value commands are taken by keyword, place first, each up to the first "." of the line.
        {"a place after the dot of a story", {"hi story=1.place7."}, {{Kind::read, 1}}, not_integer("")},
        {"a bad goto", {"hi goto1a."}, {{Kind::read, 1}}, not_integer("1a")},
        {"a flag test of flag 51",
         {"if_flag51=0/3"},
         {{Kind::read, 1}},
         script::Message{script::MessageId::flag_out_of_range, {"51"}}},
        {"nothing to choose", {"slct"}, {{Kind::read, 1}}, script::Message{script::MessageId::no_choices}},
        {"a test that jumps to itself",
         {"if_story=0/1", "hi"},
         {{Kind::read, 1}, {Kind::jump, 0}},
         script::Message{script::MessageId::endless_tests, {"1"}}},
        {"flags that go round and come back",
         {"flag1+1.//", "flag1-1.//", "if_story=0/1"},
         {{Kind::flag, 1, 0}, {Kind::read, 3}, {Kind::jump, 0}},
         script::Message{script::MessageId::endless_tests, {"1"}}},
        // A flag counted up at every turn comes round only after 2³² of them: the advance stops at
        // its limit of reads, named by the line it goes round, and the next click counts on.
        {"a count that would go on for billions of reads",
         {"//", "flag1+1.if_flag1>0/2"},
         {{Kind::read, 2}, {Kind::flag, 1, std::int32_t{script::max_reads_per_advance} - 1}, {Kind::jump, 1}},
         script::Message{script::MessageId::endless_tests, {"2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const script::Advance a = script::read_advance(buffer(c.lines), {true, 0, 0, {}});
        std::vector<Action> expected = c.actions;
        expected.push_back({Kind::fail, 0, 0, {}, c.message});
        EXPECT_EQ(a.actions, expected);
        EXPECT_EQ(a.text[0], "");
    }
}

// The tests read the story stage and flags the advance starts from, and those it sets on the way;
// a sign without its own byte is the one found before it in the same advance.
TEST(LineReader, TestsReadTheStateAndShareTheirSign) {
    script::Flags flag{};
    flag[2] = 5;
    const LineBuffer script =
        buffer({"if_flag2>4/3", "no", "if_story?0/5", "no", "story=3.//", "if_story<4/8", "no", "yes"});
    const script::Advance a = script::read_advance(script, {true, 0, 1, flag});
    EXPECT_EQ(a.actions, (std::vector<Action>{{Kind::story, 3}, {Kind::jump, 7}, {Kind::read, 8}}));
    EXPECT_EQ(a.text[0], "yes");

    // Before any script was loaded, an advance meets an end marker.
    EXPECT_EQ(script::read_advance(script, {false, 0, 0, {}}).actions,
              (std::vector<Action>{{Kind::read, 1}, {Kind::end}}));
}

TEST(LineReader, RowsAreCutAtKg0AndIndentedAfterTheBracket) {
    const script::Advance a =
        script::read_advance(buffer({"a kg0" + open + "b kg0c" + close + "end"}), {true, 0, 0, {}});
    const std::string indent = "  ";
    EXPECT_EQ(a.text, (std::array<std::string, 8>{"a ", open + "b ", indent + "c" + close, indent, indent, indent,
                                                  indent, indent}));
    const script::Advance nine = script::read_advance(buffer({"1kg02kg03kg04kg05kg06kg07kg08kg09"}), {true, 0, 0, {}});
    EXPECT_EQ(nine.text, (std::array<std::string, 8>{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

}  // namespace
