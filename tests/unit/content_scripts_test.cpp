// The 27 built-in scripts: their bytes, and the shape of every line against the table below.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/resources.h"
#include "gui/resources.h"
#include "gui/text.h"
#include "tests/support/text.h"

namespace {

// One shape per line, as parse_line() describes it:
//   ""               a blank line
//   "end"            the end marker alone; "ch001end" the end marker after a picture code
//   "page_..." "if_..."  a header or a test, byte for byte
//   "slct 3 5 7"     a choice line and the line each of its answers leads to
//   "ch002 rows2 story=1"  a speaking line: its picture code (none keeps the picture), the
//                    number of rows of its utterance and the commands after it, in order
struct ScriptShape {
    const char* name;
    std::vector<std::string> lines;
};

const std::vector<ScriptShape>& script_shapes() {
    static const std::vector<ScriptShape> shapes = {
        {"call1", {"ch002 rows2 story=1", "ch001end"}},
        {"call2", {"ch002 rows2 story=1", "ch001end"}},
        {"call3", {"ch002 rows2 story=1", "ch001end"}},
        {"name1", {"ch007 rows1", "end"}},
        {"name2", {"ch001 rows1", "end"}},
        {"name3", {"ch006 rows1", "end"}},
        {"name4", {"ch007 rows1", "end"}},
        {"name5", {"ch001 rows2", "end"}},
        {"talk1",
         {"ch001 rows1",
          "slct 3 5 7",
          "ch005 rows1 flag2+1",
          "end",
          "ch001 rows1 flag2-1",
          "end",
          "ch008 rows2",
          "end",
          "",
          "page_flag2<0",
          "ch001 rows2",
          "slct 13 15",
          "ch002 rows2 flag2=0",
          "end",
          "ch008 rows1 flag2-1",
          "end",
          "",
          "page_flag2>0",
          "ch001 rows1",
          "slct 21 23",
          "ch002 rows1 flag2+1",
          "end",
          "ch005 rows2 flag2=0",
          "end",
          "",
          "page_flag2>2",
          "ch006 rows2",
          "end"}},
        {"talk2",
         {"ch001 rows1",
          "slct 3 5 7",
          "ch006 rows1 flag2+1",
          "end",
          "ch008 rows1 flag2-1",
          "end",
          "ch001 rows1",
          "end",
          "",
          "page_flag2<0",
          "ch001 rows1",
          "slct 13 15",
          "ch005 rows1 flag2=0",
          "end",
          "ch003 rows1 flag2-1",
          "end",
          "",
          "page_flag2>0",
          "ch001 rows1",
          "slct 21 23",
          "ch002 rows1 flag2+1",
          "end",
          "ch001 rows2 flag2=0",
          "end",
          "",
          "page_flag2<-2",
          "ch008 rows3",
          "end"}},
        {"talk3", {"ch005 rows1", "end"}},
        {"talk4", {"ch001 rows2", "rows1", "slct 4 6", "ch002 rows3", "end", "rows2", "end"}},
        {"talk5", {"ch002 rows2", "end"}},
        {"talk6", {"ch001 rows1", "end"}},
        {"talk7",
         {"ch002 rows2", "if_flag2>2/6", "if_flag2<-2/9", "end", "", "ch001 rows1", "end", "", "ch001 rows2", "end"}},
        {"talk8",
         {"ch007 rows2", "end", "", "page_flag2>2", "ch007 rows2", "end", "", "page_flag2<-2", "ch004 rows2", "end"}},
        {"talk9", {"ch003 rows1", "end"}},
        {"talk10", {"ch001 rows2", "end"}},
        {"touch1", {"ch001 rows1", "end"}},
        {"touch2", {"ch005 rows3", "end"}},
        {"touch3", {"ch006 rows1", "end"}},
        {"touch4", {"ch001 rows1", "end"}},
        {"touch5", {"ch004 rows2", "end"}},
        {"sayonara1", {"ch001 rows1", "rows1 story=99", "end"}},
        {"sayonara2", {"ch001 rows2", "ch007 rows1 story=99", "end"}},
        {"sayonara3", {"ch001 rows2", "ch004 rows1", "rows1 story=99", "end"}},
        {"sugusayonara",
         {"ch005 rows1", "slct 3 6", "ch008 rows1", "ch001 rows1 story=99", "end", "ch003 rows2", "end"}},
    };
    return shapes;
}

constexpr int max_rows = 3;
constexpr int max_row_width = 21;                       // double-byte characters, brackets included
constexpr std::string_view open_bracket = "\x81\x75";   // 「
constexpr std::string_view close_bracket = "\x81\x76";  // 」

// The gap from A0 to DF matters: A1 to DF are single-byte katakana in Shift-JIS. The parameter is
// unsigned because a plain char may be negative for these bytes and would fail every comparison.
bool is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// Trail bytes overlap ASCII letters and some signs, so a scan has to step over whole pairs, or it
// could take half a character for a command or separator.
bool is_trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first fault of a whole script text, or "" when it is Shift-JIS without a byte-order mark,
// every line break is CR LF and nothing follows the last line.
std::string encoding_fault(std::string_view text) {
    // This has to be tested on its own. In the loop below EF BB would pass as a double-byte
    // character and BF as a single-byte one, so the mark would go unnoticed.
    if (text.starts_with("\xEF\xBB\xBF")) return "byte-order mark";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::string at = " at byte " + std::to_string(i);
        if (is_lead(b)) {
            // The length is tested first, so a lead byte that ends the text is reported without
            // reading past it.
            if (i + 1 >= text.size() || !is_trail(static_cast<unsigned char>(text[i + 1])))
                return "lead byte without a trail byte" + at;
            // Steps over the trail byte, which may have a value that would be invalid standing
            // alone, such as 80 or A0.
            ++i;
        } else if (b == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n') return "lone CR" + at;
            // Steps over the LF of a good pair, so an LF that reaches the next branch has no CR
            // before it.
            ++i;
        } else if (b == '\n') {
            return "lone LF" + at;
        } else if (b < 0x20 || b == 0x7F || b == 0x80 || b == 0xA0 || b >= 0xFD) {
            // CR and LF were handled above, so every other control character ends up here, the tab
            // included.
            return "invalid byte" + at;
        }
    }
    // A final CR LF is a well-formed pair and passes the loop, hence the separate test.
    if (text.ends_with("\r\n")) return "line break after the last line";
    return "";
}

// Faults travel in the shape itself: a "bad: ..." text matches no entry of the table, so the
// comparison fails and prints the reason.
struct ParsedLine {
    std::string shape;        // as in script_shapes(), or "bad: ..." when the line breaks the rules
    std::string code;         // the picture code the line names, if any
    // Empty for lines without an utterance, so the row limits do not apply to them.
    std::vector<int> widths;  // double-byte characters in each row of the utterance
};

// Skips a run of double-byte characters; returns how many.
int skip_double_bytes(std::string_view s, std::size_t& pos) {
    int count = 0;
    // Only the lead byte is examined; encoding_fault() is what checks the trail bytes. A lead byte
    // at the very end is not consumed, and pos stays on it.
    while (pos + 1 < s.size() && is_lead(static_cast<unsigned char>(s[pos]))) {
        pos += 2;
        ++count;
    }
    return count;
}

// Returns the digits as text, so leading zeros stay visible in the shape and no number can
// overflow. The result is empty when pos is not on a digit, and pos then does not move.
std::string read_digits(std::string_view s, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < s.size() && is_digit(s[pos])) ++pos;
    return std::string(s.substr(start, pos - start));
}

// Accepts 20 to 7E only, so control characters fail as well as double-byte text.
bool all_ascii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
    }
    return true;
}

// "slct" C1 { "/" T "." C }: captions of double-byte characters only, so no "/" or "." in them.
ParsedLine parse_choice(std::string_view s, int number) {
    ParsedLine out;
    out.shape = "slct " + std::to_string(number + 1);
    // Starts after the four letters of "slct".
    std::size_t pos = 4;
    for (;;) {
        if (skip_double_bytes(s, pos) == 0) return {"bad: empty or single-byte caption", {}, {}};
        // A line may end only after a caption. If it stops after a target, the next round finds an
        // empty caption and reports it.
        if (pos == s.size()) return out;
        if (s[pos] != '/') return {"bad: caption not followed by a target", {}, {}};
        ++pos;
        const std::string target = read_digits(s, pos);
        if (target.empty() || pos >= s.size() || s[pos] != '.')
            return {"bad: target not a number ended by a full stop", {}, {}};
        ++pos;
        out.shape += " " + target;
    }
}

// [chNNN] 「utterance」 {story=N. | flagFSN.}, or [chNNN] end.
ParsedLine parse_text(std::string_view s) {
    ParsedLine out;
    std::size_t pos = 0;
    // The size test comes first because the digits are read by index. Exactly three digits are
    // taken; a fourth would stand where the bracket is expected and be reported there.
    if (s.size() >= 5 && s.starts_with("ch") && is_digit(s[2]) && is_digit(s[3]) && is_digit(s[4])) {
        out.code = std::string(s.substr(0, 5));
        pos = 5;
    }
    // The whole rest of the line must be "end". Anything after it falls through to the bracket
    // test and is reported as bad.
    if (s.substr(pos) == "end") {
        out.shape = out.code + "end";
        return out;
    }
    if (s.substr(pos, 2) != open_bracket) return {"bad: no utterance in brackets", out.code, {}};
    pos += 2;
    // The opening bracket already counts as one character of the first row.
    out.widths.push_back(1);
    bool closed = false;
    while (pos < s.size() && !closed) {
        if (s.substr(pos, 3) == "kg0") {
            // "kg0" starts a new row. One with nothing after it keeps the width 0, which the test
            // of every line rejects.
            out.widths.push_back(0);
            pos += 3;
        } else if (pos + 1 < s.size() && is_lead(static_cast<unsigned char>(s[pos]))) {
            // Compared only where a pair begins, so two bytes from neighbouring characters cannot
            // pass for the bracket. The bracket itself is then counted in its row.
            closed = s.substr(pos, 2) == close_bracket;
            ++out.widths.back();
            pos += 2;
        } else {
            return {"bad: single-byte text inside the brackets", out.code, {}};
        }
    }
    if (!closed) return {"bad: utterance without its closing bracket", out.code, {}};

    std::string shape = out.code.empty() ? "" : out.code + " ";
    shape += "rows" + std::to_string(out.widths.size());
    while (pos < s.size()) {
        std::string command;
        if (s.substr(pos).starts_with("story=")) {
            pos += 6;
            command = "story=" + read_digits(s, pos);
            // "story=" alone is six characters, so this size means that no digit followed.
            if (command.size() == 6) return {"bad: story= without a number", out.code, {}};
        } else if (s.substr(pos).starts_with("flag")) {
            pos += 4;
            const std::string flag = read_digits(s, pos);
            // The end of the text is tested before the sign is read, so a line cut off after the
            // flag number is reported as bad.
            if (flag.empty() || pos >= s.size() || std::string_view("=+-").find(s[pos]) == std::string_view::npos)
                return {"bad: flag command without its number or sign", out.code, {}};
            const char sign = s[pos++];
            // Only digits are read after the sign: in "flag2=-1." the "=" is the sign and the
            // value is then empty, which is a fault.
            const std::string value = read_digits(s, pos);
            if (value.empty()) return {"bad: flag command without a value", out.code, {}};
            command = "flag" + flag + sign + value;
        } else {
            return {"bad: something other than a command after the utterance", out.code, {}};
        }
        // Shared by both kinds of command. The full stop is required but left out of the shape, so
        // "flag2+1." is listed as flag2+1.
        if (pos >= s.size() || s[pos] != '.') return {"bad: command not ended by a full stop", out.code, {}};
        ++pos;
        shape += " " + command;
    }
    out.shape = shape;
    return out;
}

// number is the line's place counted from 1; only a choice line uses it, for the target of its
// first answer.
ParsedLine parse_line(std::string_view s, int number) {
    // A blank line gives an empty shape, which matches the "" entries of the table.
    if (s.empty()) return {};
    if (s.starts_with("page_") || s.starts_with("if_")) {
        if (!all_ascii(s)) return {"bad: header or test with other than ASCII", {}, {}};
        // Returned unchanged, so a difference in any byte of a header or test shows up against the
        // table.
        return {std::string(s), {}, {}};
    }
    if (s.starts_with("slct")) return parse_choice(s, number);
    return parse_text(s);
}

// The view points into the resource bytes and owns nothing. The names passed here are lower case
// while the embedded ones are capitals, so this relies on a lookup that ignores case.
std::string_view script_text(const char* name) {
    const std::span<const std::uint8_t> bytes = gui::find_resource("TEXT", name);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

class BuiltinScripts : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so a resource table set by an earlier test has no
    // effect on these.
    void SetUp() override { gui::set_resources(content::builtin_resources()); }
};

TEST_F(BuiltinScripts, ExactlyTheTwentySevenAreEmbeddedUnderCapitalNames) {
    std::set<std::string> expected;
    for (const ScriptShape& script : script_shapes()) {
        std::string upper = script.name;
        // Capital letters lie 32 below the small ones in ASCII; digits stay, so talk10 becomes
        // TALK10.
        for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        expected.insert(upper);
    }
    // A set drops duplicates, so this also proves that no name is listed twice in the table.
    ASSERT_EQ(expected.size(), 27u);

    std::set<std::string> embedded;
    for (const gui::Resource& r : content::builtin_resources()) {
        if (std::string_view(r.type) == "TEXT") {
            // The set comparison below could not notice a name embedded twice, so the insertion is
            // checked here.
            EXPECT_TRUE(embedded.insert(r.name).second) << "twice: " << r.name;
        }
    }
    EXPECT_EQ(embedded, expected);
}

TEST_F(BuiltinScripts, AreShiftJisWithCrLfBetweenLinesAndNoneAfterTheLast) {
    for (const ScriptShape& script : script_shapes()) {
        SCOPED_TRACE(script.name);
        const std::string_view text = script_text(script.name);
        EXPECT_EQ(encoding_fault(text), "");
        // Every double-byte character is one that code page 932 defines.
        EXPECT_EQ(gui::to_utf8(text).find("\xEF\xBF\xBD"), std::string::npos);
    }
}

TEST_F(BuiltinScripts, EveryLineHasItsPlacePictureCommandsAndRows) {
    for (const ScriptShape& script : script_shapes()) {
        SCOPED_TRACE(script.name);
        const std::vector<std::string_view> lines = test_support::split(script_text(script.name), "\r\n");
        std::vector<std::string> shapes;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const ParsedLine line = parse_line(lines[i], static_cast<int>(i + 1));
            shapes.push_back(line.shape);
            EXPECT_LE(line.widths.size(), static_cast<std::size_t>(max_rows)) << "line " << i + 1;
            for (std::size_t row = 0; row < line.widths.size(); ++row) {
                EXPECT_LE(line.widths[row], max_row_width) << "line " << i + 1 << " row " << row + 1;
                EXPECT_GT(line.widths[row], 0) << "line " << i + 1 << " row " << row + 1;
            }
        }
        // Compares the whole list, so a missing, extra or moved line fails too.
        EXPECT_EQ(shapes, script.lines);
    }
}

TEST_F(BuiltinScripts, EachPictureIsNamedByItsNumberOfLines) {
    std::map<std::string, int> counts;
    for (const ScriptShape& script : script_shapes()) {
        const std::vector<std::string_view> lines = test_support::split(script_text(script.name), "\r\n");
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const ParsedLine line = parse_line(lines[i], static_cast<int>(i + 1));
            // An end marker with a picture code counts as well: three of the 25 lines for ch001
            // are the "ch001end" of call1, call2 and call3.
            if (!line.code.empty()) ++counts[line.code];
        }
    }
    const std::map<std::string, int> expected = {
        {"ch001", 25}, {"ch002", 9}, {"ch003", 3}, {"ch004", 3}, {"ch005", 6}, {"ch006", 4}, {"ch007", 5}, {"ch008", 5},
    };
    EXPECT_EQ(counts, expected);
}

// The checks above must be able to fail: each of these breaks one rule of the built-in scripts.
TEST(ScriptShapeChecks, RejectBrokenTextAndLines) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        std::string_view fault;
    };
    // Literals are split after an escape such as \xBF because a hexadecimal escape would also
    // swallow the "e" of "end". The sv suffix keeps the length of the text with a zero byte in it,
    // which would otherwise stop there.
    const Case texts[] = {
        {"\xEF\xBB\xBF"
         "end",
         "byte-order mark"},
        {"ch001\x81\x75\x81\x76\nend", "lone LF at byte 9"},
        {"end\r", "lone CR at byte 3"},
        {"end\r\n", "line break after the last line"},
        {"ch001\x81", "lead byte without a trail byte at byte 5"},
        {"e\0d"sv, "invalid byte at byte 1"},
    };
    for (const Case& c : texts) EXPECT_EQ(encoding_fault(c.text), c.fault) << c.fault;

    const std::string_view broken_lines[] = {
        "ch001\x81\x75"
        "ab\x81\x76",             // ASCII inside the brackets
        "ch001\x81\x75\x82\xA0",  // no closing bracket
        "ch001\x82\xA0",          // no brackets at all
        "ch001\x81\x75\x82\xA0\x81\x76"
        "flag2+1",  // command without its full stop
        "ch001\x81\x75\x82\xA0\x81\x76"
        "flag2=-1.",  // signed flag value
        "ch001\x81\x75\x82\xA0\x81\x76"
        "end",                     // text on the line of an end marker
        "slct\x82\xA0/5\x82\xA0",  // target without its full stop
        "slct/5.\x82\xA0",         // empty first caption
        "slct\x82\xA0/5.a.b",      // single-byte caption
    };
    // Any fault will do here; the exact wording is not compared.
    for (std::string_view line : broken_lines)
        EXPECT_TRUE(parse_line(line, 1).shape.starts_with("bad: ")) << parse_line(line, 1).shape;

    // The opening bracket and one character make 2, then two characters and the closing bracket
    // make 3; "kg0" itself adds no width.
    const ParsedLine wide = parse_line("ch001\x81\x75\x82\xA0kg0\x82\xA0\x82\xA0\x81\x76", 1);
    EXPECT_EQ(wide.shape, "ch001 rows2");
    EXPECT_EQ(wide.widths, (std::vector<int>{2, 3}));
}

}  // namespace
