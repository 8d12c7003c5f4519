// The checker's findings that need no game, from a table of small scripts: each line read alone,
// the way from line to line, the entry lines and the bytes of the file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "script/bytes.h"
#include "script/check.h"
#include "script/error.h"

namespace script {

std::ostream& operator<<(std::ostream& out, const Diagnostic& d) {
    return out << d.line << ":" << d.column << (d.error ? ": error: " : ": warning: ") << d.message;
}

}  // namespace script

namespace {

using script::Diagnostic;

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

std::string not_integer(const std::string& text) { return bytes::ConversionError(text).what(); }
std::string flag_range(const char* n) { return script::format(script::message::flag_out_of_range, n); }
std::string endless(const char* n) { return script::format(script::message::endless_tests, n); }
const std::string flag_header =
    "is not a page header: write page_flag<flag><sign><number>, as page_flag2>0 (flag 1 to 50; sign =, < or >; the "
    "number an integer)";
const std::string story_header =
    "is not a page header: write page_story<sign><number>, as page_story>0 (sign =, < or >; the number an integer)";
const std::string flag_test =
    "is not a flag test: write if_flag<flag><sign><number>/<line>, as if_flag2>2/6 (flag 1 to 50; sign =, < or >; "
    "the number and the line integers)";
const std::string story_test =
    "is not a story test: write if_story<sign><number>/<line>, as if_story<1/5 (sign =, < or >; the number and the "
    "line integers)";
const std::string not_finished = ") begins a double-byte character that is not finished: the file is not Shift-JIS";

TEST(ScriptCheck, FindsEachProblemAtItsLine) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Diagnostic> found;
    };
    const std::vector<Case> cases = {
        {"a clean script with pages", joined({"hi", "slctA/4.B", "x end", "y end", "", "page_flag2>0", "z end"}), {}},
        // Every line is read, not only those one play reaches: line 3 follows a choice of the other.
        {"bad numbers on every path",
         joined({"slctA/3.B", "hi goto2a.", "story=x.end", "flag2=-1.end"}),
         {{2, true, not_integer("2a")}, {3, true, not_integer("x")}, {4, true, not_integer("")}}},
        {"flag numbers out of range",
         joined({"if_flag51=0/2", "flag0+1.", "end", "page_flag99>0", "end"}),
         {{1, true, flag_range("51"), 1},
          {2, true, flag_range("0")},
          {4, true, flag_range("99"), 1},
          {5, false, "no path reaches this line"}}},
        {"a choice line without a choice",
         joined({"slct", "end"}),
         {{1, true, std::string(script::message::no_choices)}}},
        // Either way of a test is taken, so a bad target is found whatever the flags. A header or
        // test the game stops on is one error that names it and the form it must have.
        {"a bad test target", joined({"if_flag2>5/x", "end"}), {{1, true, "\"if_flag2>5/x\" " + flag_test, 1}}},
        {"a story test without its target",
         joined({"if_story=1", "end"}),
         {{1, true, "\"if_story=1\" " + story_test, 1}}},
        {"a header with two signs",
         joined({"hi end", "", "page_flag2>>3", "yo end"}),
         {{3, true, "\"page_flag2>>3\" " + flag_header, 1}, {4, false, "no path reaches this line"}}},
        {"a header with two signs that a path runs into",
         joined({"hi", "page_flag2>>3", "yo end"}),
         {{2, true, "\"page_flag2>>3\" " + flag_header, 1}}},
        {"a story header without a number",
         joined({"hi end", "page_story>", "yo end"}),
         {{2, true, "\"page_story>\" " + story_header, 1}, {3, false, "no path reaches this line"}}},
        {"a long header, cut short in the message",
         joined({"hi end", "page_flag2>0123456789012345678901234567890123456789", "yo end"}),
         {{2, true, "\"page_flag2>01234567890123456789012345678...\" " + flag_header, 1},
          {3, false, "no path reaches this line"}}},
        {"a test that jumps to itself", joined({"hi", "if_flag2=0/2", "end"}), {{2, true, endless("2")}}},
        {"tests that jump round in a circle",
         joined({"hi", "// back", "if_flag2>0/5", "end", "if_story<1/2", "end"}),
         {{2, true, endless("2")}}},
        // A line that changes a value on the way may count its way out, or count round until the
        // game gives up on the advance.
        {"a test that counts is no circle", joined({"flag1+1.if_flag1<9/1", "end"}), {}},
        {"a test that counts round for ever", joined({"hi", "flag1+1.if_flag1>0/2", "end"}), {{2, true, endless("2")}}},
        {"lines no path reaches",
         joined({"hi end", "lost", "// note", "lost too end", "", "page_flag2<0", "neg end", "page_flag2<-5", "x end",
                 "page_flag2>0", "pos end", "page_flag2>3", "big end"}),
         {{2, false, "no path reaches lines 2 to 4"}}},
        // "page_flag2<9" after "page_flag2<5" wins whenever that one would: line 4 is never an entry.
        {"a page its header never chooses",
         joined({"hi end", "", "page_flag2<5", "never end", "page_flag2<9", "small end"}),
         {{4, false, "no path reaches this line"}}},
        {"jumps and choices outside the script",
         joined({"slctA/3.B/4.C", "hi goto9.", "if_story=1/0", "slctA/7.B/-1.C", "end"}),
         {{2, false, "jump to line 9, past the last line (5)"},
          {3, false, "jump to line 0, below line 1"},
          {4, false, "choice 2 leads to line 7, past the last line (5)"},
          {4, false, "choice 3 leads to line -1, below line 1"}}},
        {"more than four choices",
         joined({"slctA/2.B/2.C/2.D/2.E", "end"}),
         {{1, false, "more than four choices: those after the fourth are not offered"}}},
        {"a lone lead byte at the end of the file", "hi\r\nend\x82", {{2, true, "byte 4 (0x82" + not_finished, 4}}},
        {"a lead byte before a line break", "a\x81\r\nend", {{1, true, "byte 2 (0x81" + not_finished, 2}}},
        // The column counts characters, as an editor does: a double-byte one is one.
        {"a lone lead byte after a double-byte character",
         "\x82\xa0\x82\r\nend",
         {{1, true, "byte 3 (0x82" + not_finished, 2}}},
        {"a file in UTF-8",
         "end\r\n\xe3\x81\x82\r\n\xe3\x81\x84",
         {{2, true, "the file is UTF-8, not Shift-JIS: convert it, e.g. iconv -f UTF-8 -t CP932 FILE > NEW"}}},
        {"a file too large to load",
         std::string(LineBuffer::max_text + 1, 'a'),
         {{1, true, std::string(script::message::text_too_large)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(script::check_script(c.text).diagnostics, c.found);
    }
}

// A line the game shows as dialogue that an author meant as a command: one word, no Japanese, one
// edit (a letter put in, left out, changed, or two swapped) from a command word.
TEST(ScriptCheck, WarnsOfACommandMistyped) {
    struct Case {
        std::string line;
        std::string word, command;  // empty: no warning
        std::int32_t column;
    };
    const Case cases[] = {
        {"ned", "ned", "end", 1},
        {"edn", "edn", "end", 1},
        {"ebd", "ebd", "end", 1},
        {"en", "en", "end", 1},
        {"edncl", "edncl", "endcl", 1},
        {"gotp3.", "gotp", "goto", 1},
        {"ch002 falg2+1.", "falg", "flag", 7},
        {"story3.", "story", "story=", 1},
        {"stroy=3.", "stroy=", "story=", 1},
        {"sclt", "sclt", "slct", 1},
        {"if_flg2>0/1", "if_flg", "if_flag", 1},
        {"End", "End", "end", 1},
        // Words no edit away, two edits away, sentences and Japanese text are dialogue.
        {"OK", "", "", 0},
        {"dne", "", "", 0},
        {"and so on", "", "", 0},
        {"\x81uned\x81v", "", "", 0},
        {"hello", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<Diagnostic> expected;
        if (!c.word.empty())
            expected.push_back(
                {2, false, "\"" + c.word + "\" is shown as text: is it the command \"" + c.command + "\" mistyped?",
                 c.column});
        EXPECT_EQ(script::check_script(joined({"hi", c.line, "end"})).diagnostics, expected);
    }
}

// A speaking line that opens 「 and never closes it.
TEST(ScriptCheck, WarnsOfABracketNotClosed) {
    const std::string open = "\x81u", close = "\x81v", a = "\x82\xa0";
    const std::string warning = open + " is not closed by " + close + " on its line";
    EXPECT_EQ(script::check_script(joined({"ch001" + open + a + "kg0" + a, "end"})).diagnostics,
              (std::vector<Diagnostic>{{1, false, warning, 6}}));
    EXPECT_EQ(script::check_script(joined({a + open + a + close + open + a + "end"})).diagnostics,
              (std::vector<Diagnostic>{{1, false, warning, 5}}));
    EXPECT_EQ(script::check_script(joined({"ch001" + open + a + "kg0" + a + close, "end"})).diagnostics,
              (std::vector<Diagnostic>{}));
    // A choice line's captions are not speech.
    EXPECT_EQ(script::check_script(joined({"slct" + open + "A/3." + open + "B", "end", "end"})).diagnostics,
              (std::vector<Diagnostic>{}));
}

// What the game's own checks need: the pictures and rows of every line that can show something.
TEST(ScriptCheck, GivesThePicturesAndRowsOfShownLines) {
    const script::CheckReport report =
        script::check_script(joined({"// note",
                                     "ch002ch001ch002\x81u"
                                     "akg0b",
                                     "if_story=1/4", "ch000end", "", "page_story>0", "ch003end"}));
    // Line 4 hides the picture and shows nothing: nothing there to look for or measure.
    ASSERT_EQ(report.shown.size(), 2u);
    EXPECT_EQ(report.shown[0].line, 2);
    EXPECT_EQ(report.shown[0].pictures, (std::vector<std::string>{"ch002", "ch001"}));
    EXPECT_EQ(report.shown[0].text[0], "\x81u"
                                       "a");
    EXPECT_EQ(report.shown[0].text[1], "  b");
    EXPECT_EQ(report.shown[0].rows, 2);
    EXPECT_EQ(report.shown[1].line, 7);
    EXPECT_EQ(report.shown[1].pictures, (std::vector<std::string>{"ch003"}));

    // The captions of a choice line, with where each begins; the rows a long text really has.
    const script::CheckReport more = script::check_script(joined({"ch001\x82\xa0kg0kg0bkg0kg0kg0kg0kg0kg0kg0xkg0  kg0",
                                                                  "flag2+1.slct\x82\xa0"
                                                                  "A/4.B/1.C",
                                                                  "end", "end"}));
    ASSERT_EQ(more.shown.size(), 2u);
    EXPECT_EQ(more.shown[0].rows, 10);
    EXPECT_EQ(more.shown[0].text[2], "b");
    EXPECT_EQ(more.shown[1].line, 2);
    EXPECT_EQ(more.shown[1].captions, (std::vector<script::Caption>{{1,
                                                                     "\x82\xa0"
                                                                     "A",
                                                                     13},
                                                                    {2, "B", 18},
                                                                    {3, "C", 22}}));
}

// The findings come as they are made, line after line, each line's own before the line is shown.
TEST(ScriptCheck, GivesItsFindingsInLineOrderAsTheyAreMade) {
    struct Record : script::CheckSink {
        std::vector<std::string> seen;
        void found(const Diagnostic& d) override { seen.push_back(std::to_string(d.line) + " found"); }
        void shown(const script::ShownLine& line) override { seen.push_back(std::to_string(line.line) + " shown"); }
    } record;
    script::check_script(joined({"a\x81", "slctA/9.B", "if_flag2=0/3", "hi end", "lost"}), record);
    EXPECT_EQ(record.seen, (std::vector<std::string>{"1 found", "1 shown", "2 found", "2 shown", "3 found", "4 shown",
                                                     "5 found", "5 shown"}));
}

// A test read alone takes its jump and says where it would have gone otherwise.
TEST(ScriptCheck, ALineReadAloneStopsWhereItWouldReadOn) {
    LineBuffer script;
    script.load(joined({"hi", "flag2+1.if_flag2>1/7", "// x"}));
    const script::LineAlone test = script::read_line_alone(script, 2, {true, 0, 0, {}});
    using Kind = script::Action::Kind;
    EXPECT_TRUE(test.reads_on);
    EXPECT_EQ(test.advance.actions,
              (std::vector<script::Action>{{Kind::read, 2}, {Kind::flag, 2, 1}, {Kind::jump, 6}}));
    EXPECT_EQ(test.otherwise, (std::vector<std::int32_t>{2}));
    EXPECT_FALSE(script::read_line_alone(script, 1, {true, 0, 0, {}}).reads_on);
    EXPECT_TRUE(script::read_line_alone(script, 3, {true, 0, 0, {}}).reads_on);
}

}  // namespace
